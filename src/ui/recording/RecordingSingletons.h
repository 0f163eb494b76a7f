/*
 * Lets QML reach two existing C++ managers by name without creating them: each struct registers a
 * foreign type, and the engine calls its create() to obtain the object that AppServices holds.
 */
#pragma once

// The recording managers as QML singletons; the composition root owns them.

#include "ui/app/AppServices.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "ui/app/Singletons.h"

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
    // Returns rather than constructs, so C++ and QML share one manager; null goes to rootOwned()
    // when no AppServices exists.
    static RecordingManager *create(QQmlEngine *, QJSEngine *)
    {
        return rootOwned(AppServices::instance() ? AppServices::instance()->recordingManager() : nullptr);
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
        return rootOwned(AppServices::instance() ? AppServices::instance()->scheduledRecordingManager() : nullptr);
    }
};

} // namespace kalvane
