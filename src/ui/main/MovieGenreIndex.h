#pragma once

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

namespace kalvane {

// Which movies list which genre, by row of the source manager's movie list:
// one bit per row and genre. Filtering by a genre then reads a few kilobytes
// instead of looking every movie up in the enrichment store.
class MovieGenreIndex
{
public:
    // Rows held.
    int size() const { return m_size; }
    void clear();
    // Adds the next row: the movie's stream id and its entry's genres.
    void appendRow(const std::optional<QString> &streamId, const QStringList &genres);
    // The row's genres are now `genres` (an entry arrived or changed).
    void setGenres(int row, const QStringList &genres);
    // Every row without genres again; the rows stay (the store was emptied).
    void clearGenres();

    // The rows whose movie has this stream id.
    QList<int> rowsOf(const QString &streamId) const { return m_rowsById.values(streamId); }
    // The id of a genre, or -1 when no row lists it or ever did.
    int genreId(const QString &genre) const { return m_ids.value(genre, -1); }
    bool has(int row, int genreId) const
    {
        if (genreId < 0 || genreId >= int(m_bits.size()) || row < 0)
            return false;
        const std::vector<quint64> &bits = m_bits[genreId];
        const size_t word = size_t(row) >> 6;
        return word < bits.size() && (bits[word] >> (row & 63) & 1);
    }
    bool has(int row, const QString &genre) const { return has(row, genreId(genre)); }

private:
    void set(int row, const QStringList &genres);

    QHash<QString, int> m_ids;
    std::vector<std::vector<quint64>> m_bits; // by genre id, a bit per row
    QMultiHash<QString, int> m_rowsById;
    int m_size = 0;
};

} // namespace kalvane
