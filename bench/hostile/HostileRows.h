#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace kalvane::bench::hostile {

// What a row's load came to: `ok` when it ended as it should (refused with
// its message, or loaded what it should); `detail` says what was seen.
struct Outcome
{
    bool ok = false;
    QString detail;
};

// One hostile input fed to the real loading code. `run` runs in a child
// process of its own (with a QCoreApplication), so that its peak memory is
// its own; the driver holds it to `maxSeconds` and `maxMb`.
struct Row
{
    QString name;       // short, no blanks: "xtream-endless"
    QString input;      // what is fed, in a few words
    double maxSeconds;  // wall time of the child, start-up included
    double maxMb;       // peak resident memory of the child
    std::function<Outcome()> run;
};

QList<Row> &rows();

// A file of rows registers them at start-up: static AddRow r{{...}};
struct AddRow
{
    explicit AddRow(Row row) { rows().append(std::move(row)); }
};

} // namespace kalvane::bench::hostile
