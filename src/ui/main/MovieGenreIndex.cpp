/*
 * Gives each new genre text the next free id, which is its index in a list of bit sets where a row
 * is one bit. Rows are numbered by the order of appendRow() calls, so that order must match the
 * movie list.
 */
#include "ui/main/MovieGenreIndex.h"

namespace kalvane {

void MovieGenreIndex::clear()
{
    m_ids.clear();
    m_bits.clear();
    m_rowsById.clear();
    m_size = 0;
}

void MovieGenreIndex::clearGenres()
{
    m_ids.clear();
    m_bits.clear();
}

void MovieGenreIndex::appendRow(const std::optional<QString> &streamId, const QStringList &genres)
{
    const int row = m_size++;
    // A row without a stream id still uses up its number, so later rows stay in step; its genres
    // are dropped.
    if (!streamId)
        return;
    m_rowsById.insert(*streamId, row);
    set(row, genres);
}

void MovieGenreIndex::setGenres(int row, const QStringList &genres)
{
    if (row < 0 || row >= m_size)
        return;
    // Row 70 is bit 6 of word 1. It is cleared in every genre first because set() only turns bits
    // on.
    const size_t word = size_t(row) >> 6;
    const quint64 bit = quint64(1) << (row & 63);
    for (std::vector<quint64> &bits : m_bits)
        if (word < bits.size())
            bits[word] &= ~bit;
    set(row, genres);
}

void MovieGenreIndex::set(int row, const QStringList &genres)
{
    const size_t word = size_t(row) >> 6;
    const quint64 bit = quint64(1) << (row & 63);
    for (const QString &g : genres) {
        auto it = m_ids.constFind(g);
        int id;
        if (it == m_ids.cend()) {
            id = int(m_bits.size());
            m_ids.insert(g, id);
            m_bits.emplace_back();
        } else {
            id = *it;
        }
        std::vector<quint64> &bits = m_bits[id];
        if (bits.size() <= word)
            bits.resize(word + 1);
        bits[word] |= bit;
    }
}

} // namespace kalvane
