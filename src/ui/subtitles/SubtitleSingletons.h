#pragma once

// The subtitle manager, style settings and service session as QML
// singletons; the composition root owns them.

#include "root/AppRoot.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"
#include "subtitles/SubtitleManager.h"
#include "subtitles/SubtitleStyleSettings.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

struct SubtitleManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::SubtitleManager)
    QML_NAMED_ELEMENT(Subtitles)
    QML_SINGLETON
public:
    static SubtitleManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *m = SubtitleManager::shared();
        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        return m;
    }
};

struct SubtitleStyleForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::SubtitleStyleSettings)
    QML_NAMED_ELEMENT(SubtitleStyle)
    QML_SINGLETON
public:
    static SubtitleStyleSettings *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = SubtitleStyleSettings::shared();
        QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
        return s;
    }
};

struct SubtitleAuthForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::OpenSubtitlesAuth)
    QML_NAMED_ELEMENT(SubtitleAuth)
    QML_SINGLETON
public:
    static OpenSubtitlesAuth *create(QQmlEngine *, QJSEngine *)
    {
        auto *a = OpenSubtitlesAuth::shared();
        QQmlEngine::setObjectOwnership(a, QQmlEngine::CppOwnership);
        return a;
    }
};

} // namespace kalvane
