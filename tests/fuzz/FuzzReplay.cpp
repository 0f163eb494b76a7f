// Runs a fuzz target over its inputs without libFuzzer, so every test run
// replays the corpora with the normal compiler. The target must leave nothing
// behind in the temporary folder: a long fuzzing run would fill the disk.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

int runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = f.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return 0;
}

QStringList leftovers(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    // A temporary folder of our own, for the target's files and no one else's.
    const QByteArray base = qgetenv("TMPDIR");
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDir dir(arg);
            const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QString &name : names) {
                failures += runFile(dir.filePath(name));
                ++inputs;
            }
        } else if (QFileInfo::exists(arg)) {
            failures += runFile(arg);
            ++inputs;
        }
    }
    std::printf("%d inputs\n", inputs);

    const QStringList left = leftovers(tmp.path());
    for (const QString &path : left)
        std::fprintf(stderr, "left behind: %s\n", qPrintable(path));
    if (base.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", base);
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    return failures || !left.isEmpty() ? 1 : 0;
}
