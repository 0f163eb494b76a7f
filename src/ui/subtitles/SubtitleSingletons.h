/*
 * Makes three shared C++ objects available to QML under the names Subtitles, SubtitleStyle and
 * SubtitleAuth. Each struct carries only the registration: QML_FOREIGN points at the real class,
 * and the engine calls the static create to obtain the instance. create hands out the existing
 * shared object through rootOwned instead of building a new one.
 */
#pragma once

// The subtitle manager, style settings and service session as QML
// singletons; the composition root owns them.

#include "ui/app/AppServices.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"
#include "subtitles/SubtitleManager.h"
#include "subtitles/SubtitleStyleSettings.h"
#include "ui/app/Singletons.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

struct SubtitleManagerForeign
{
    // Gives the struct the meta-object that the QML macros need without making it a QObject.
    Q_GADGET
    QML_FOREIGN(kalvane::SubtitleManager)
    QML_NAMED_ELEMENT(Subtitles)
    QML_SINGLETON
public:
    static SubtitleManager *create(QQmlEngine *, QJSEngine *)
    {
        return rootOwned(SubtitleManager::shared());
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
        return rootOwned(SubtitleStyleSettings::shared());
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
        return rootOwned(OpenSubtitlesAuth::shared());
    }
};

} // namespace kalvane
