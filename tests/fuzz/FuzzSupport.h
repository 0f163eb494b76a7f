#pragma once

#include <QCoreApplication>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// One Qt application for the whole run: some readers need the event loop's
// thread data. Made on first use from inside the fuzzing callback.
inline void ensureFuzzApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
