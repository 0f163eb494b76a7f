#pragma once

#include "model/EPGProgram.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace kalvane {

// One programme as the guide holds it: times, and indexes into text tables.
// The description is either a range of the guide document on disk (read and
// decoded when asked) or a range of the in-memory description text.
struct ProgramRecord
{
    static constexpr quint32 kInMemory = 0x80000000u;

    qint64 start = 0;      // ms since 1970 UTC
    qint64 end = 0;
    qint64 descOffset = 0; // bytes; of the document or of the in-memory text
    quint32 descLength = 0; // bytes, kInMemory set when held in memory; 0 for none
    quint32 title = 0;     // index into the title table
    quint32 category = 0;  // 0 for none, else index + 1
    quint32 icon = 0;      // 0 for none, else index + 1
    quint32 descCheck = 0; // of the raw bytes of a description in the document
};

// The check a description's raw bytes in the document carry.
inline quint32 descriptionCheck(QByteArrayView raw)
{
    return quint32(qHash(raw, 0x6b616c76u));
}

// Memory for large arrays that are filled once: blocks of 2 MiB and more are
// mapped with transparent huge pages, so filling them takes a few page faults
// instead of one per 4 KiB (faults are what a large guide's load spends most
// of its time in).
void *allocateLarge(size_t bytes);
void releaseLarge(void *p, size_t bytes);

template<typename T>
struct LargeAllocator
{
    using value_type = T;
    LargeAllocator() = default;
    template<typename U>
    LargeAllocator(const LargeAllocator<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
    void deallocate(T *p, size_t n) { releaseLarge(p, n * sizeof(T)); }
    template<typename U>
    bool operator==(const LargeAllocator<U> &) const { return true; }
};

template<typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// UTF-8 texts end to end in one buffer.
struct TextArena
{
    LargeVector<char> bytes;
    std::vector<quint32> ends;

    quint32 add(QByteArrayView text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        ends.push_back(quint32(bytes.size()));
        return quint32(ends.size() - 1);
    }
    QByteArrayView view(quint32 i) const
    {
        const quint32 from = i == 0 ? 0 : ends[i - 1];
        return QByteArrayView(bytes.data() + from, qsizetype(ends[i] - from));
    }
    qsizetype count() const { return qsizetype(ends.size()); }
};

// The guide document a parse read descriptions from, kept open so a cache
// file replaced since still answers with its own text. Reads check that the
// file is unchanged; a changed or cut file answers nothing.
class GuideDocument
{
public:
    // Takes a duplicate of `fd`; null when it is not a regular file.
    static std::shared_ptr<GuideDocument> fromDescriptor(int fd);
    ~GuideDocument();

    // The decoded description of the raw element text at [offset, offset +
    // length) whose bytes carry `check`, or an empty text when the document
    // changed or the range no longer holds it.
    QString description(qint64 offset, quint32 length, quint32 check) const;
    // One read for several descriptions close together; empty when unreadable.
    QByteArray readSpan(qint64 from, qint64 to) const;
    bool unchanged() const;

private:
    GuideDocument() = default;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_mtimeNs = 0;
    quint64 m_inode = 0;
};

// Decodes the raw text of an element (character references, the five
// predefined entities, line ends) and trims it like the reader does.
QString decodeElementText(QByteArrayView raw);

// The programmes of a guide per channel id, held compactly. Copies share the
// data, which never changes once built, so any thread may read a copy.
// Reads like a hash of channel id to programme list.
class ProgramTable
{
public:
    struct Channel
    {
        QString id;
        qsizetype first = 0;
        qsizetype count = 0;
        bool ordered = true; // ends rise with the starts
    };

    struct Data
    {
        LargeVector<ProgramRecord> records; // per channel, sorted by start
        std::vector<Channel> channels;
        QHash<QString, int> byId;
        TextArena titles;
        QList<QString> categories;
        TextArena icons;
        QByteArray descriptions; // UTF-8, descriptions not read from the document
        std::shared_ptr<GuideDocument> document;
        quint64 idSeed = 0;
    };

    class const_iterator
    {
    public:
        const_iterator(const ProgramTable *table, int index) : m_table(table), m_index(index) {}
        const QString &key() const { return m_table->channelId(m_index); }
        QList<EPGProgram> value() const { return m_table->programmes(m_index); }
        QList<EPGProgram> operator*() const { return value(); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_index == o.m_index; }
        bool operator!=(const const_iterator &o) const { return m_index != o.m_index; }

    private:
        const ProgramTable *m_table;
        int m_index;
    };

    ProgramTable() = default;
    explicit ProgramTable(std::shared_ptr<const Data> data) : d(std::move(data)) {}

    // Hash-like reading.
    qsizetype size() const { return d ? qsizetype(d->channels.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString &channelId) const { return indexOf(channelId) >= 0; }
    QList<EPGProgram> value(const QString &channelId) const;
    QStringList keys() const;
    const_iterator cbegin() const { return const_iterator(this, 0); }
    const_iterator cend() const { return const_iterator(this, int(size())); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }

    // Compact reading by channel index.
    int indexOf(const QString &channelId) const;
    const QString &channelId(int channel) const { return d->channels[size_t(channel)].id; }
    std::span<const ProgramRecord> records(int channel) const;
    bool isOrdered(int channel) const { return d->channels[size_t(channel)].ordered; }
    QList<EPGProgram> programmes(int channel) const;
    EPGProgram programme(int channel, qsizetype i) const;
    // The same without its description, so nothing is read from the document.
    EPGProgram outline(int channel, qsizetype i) const;
    qsizetype programmeCount() const { return d ? qsizetype(d->records.size()) : 0; }

    // Index of the first programme on air at `nowMs` (2 s of grace on both
    // sides), and of the first to start after it; -1 for none.
    qsizetype currentIndex(int channel, qint64 nowMs) const;
    qsizetype nextIndex(int channel, qint64 nowMs) const;

    // Approximate bytes held.
    qsizetype memoryUse() const;

private:
    EPGProgram make(int channel, qsizetype global, const QByteArray *span, qint64 spanFrom,
                    bool description = true) const;

    std::shared_ptr<const Data> d;
};

} // namespace kalvane
