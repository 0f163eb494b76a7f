/*
 * Checks the cap on malloc arenas by having eight threads each hold a block at the same moment and
 * then counting the arenas malloc reports. The limit is applied before the first thread starts,
 * and the count is taken while every thread still spins. The blocks are freed only after the join.
 */
#include "root/HeapArenas.h"

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

using namespace kalvane;

namespace {
// The arenas malloc has made so far, as it reports them.
int arenaCount()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return -1;
    malloc_info(0, out);
    // Closing the stream brings text and size up to date, so both are read only afterwards. The
    // XML has one heap element per arena, so counting those openings counts arenas.
    std::fclose(out);
    const int count = QByteArray(text, qsizetype(size)).count("<heap nr=");
    std::free(text);
    return count;
}
} // namespace

class TestHeapArenas : public QObject
{
    Q_OBJECT
private slots:
    // Many threads allocating at once share two arenas.
    void threadsShareTwoArenas()
    {
        // A limit from the environment could produce the same count without limitHeapArenas.
        if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") || qgetenv("GLIBC_TUNABLES").contains("arena_max"))
            QSKIP("an arena limit is set in the environment");
        QVERIFY(limitHeapArenas());
        constexpr int kThreads = 8;
        std::atomic<int> allocated{0};
        std::atomic<bool> release{false};
        // Written and kept, so that the allocations are made.
        std::vector<char *> blocks(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                blocks[i] = static_cast<char *>(std::malloc(64 * 1024));
                std::memset(blocks[i], 1, 64 * 1024);
                ++allocated;
                while (!release.load())
                    std::this_thread::yield();
            });
        }
        // All eight must have allocated before the count.
        while (allocated.load() < kThreads)
            std::this_thread::yield();
        const int arenas = arenaCount();
        release = true;
        for (std::thread &t : threads)
            t.join();
        for (char *block : blocks)
            std::free(block);
        QVERIFY2(arenas >= 1 && arenas <= 2, qPrintable(QStringLiteral("%1 arenas").arg(arenas)));
    }
};

QTEST_GUILESS_MAIN(TestHeapArenas)
#include "tst_heap_arenas.moc"
