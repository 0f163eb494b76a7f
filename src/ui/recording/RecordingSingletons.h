#pragma once

// The recording managers as QML singletons; the composition root owns them.

#include "root/AppRoot.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

struct RecordingManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::RecordingManager)
    QML_NAMED_ELEMENT(RecordingManager)
    QML_SINGLETON
public:
    static RecordingManager *create(QQmlEngine *, QJSEngine *)
    {
        RecordingManager *m = AppRoot::instance() ? AppRoot::instance()->recordingManager() : nullptr;
        if (m)
            QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        return m;
    }
};

struct ScheduledRecordingManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::ScheduledRecordingManager)
    QML_NAMED_ELEMENT(ScheduledRecordingManager)
    QML_SINGLETON
public:
    static ScheduledRecordingManager *create(QQmlEngine *, QJSEngine *)
    {
        ScheduledRecordingManager *m = AppRoot::instance() ? AppRoot::instance()->scheduledRecordingManager() : nullptr;
        if (m)
            QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        return m;
    }
};

} // namespace kalvane
