#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace kalvane {

// Writes one stream into one file until stopped. Signals come on the main
// thread; after `stop()` none comes.
class StreamRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // `path` exists (created empty by the caller).
    virtual void start(const QUrl &source, const QString &path) = 0;
    // Idempotent; returns at once (the engine finishes off the main thread).
    virtual void stop() = 0;

signals:
    // The source could not be opened or read, or sent nothing in time.
    void failed(const QString &reason);
    // The source ended by itself (a finished playlist, a closed stream).
    void ended();
};

using StreamRecorderFactory = std::function<std::unique_ptr<StreamRecorder>()>;

} // namespace kalvane
