#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

namespace kalvane {

// The lower-cased texts of many rows (names, titles) in one buffer: a row
// costs its characters and one offset, not a string of its own.
class PackedTexts
{
public:
    int size() const { return int(m_ends.size()); }
    void clear()
    {
        m_chars.clear();
        m_ends.clear();
    }
    void append(QStringView text)
    {
        m_chars.append(text);
        m_ends.append(int(m_chars.size()));
    }
    QStringView at(int row) const
    {
        const int begin = row > 0 ? m_ends[row - 1] : 0;
        return QStringView(m_chars).mid(begin, m_ends[row] - begin);
    }
    // Gives back the room left by growing, once a batch is in.
    void squeeze()
    {
        m_chars.squeeze();
        m_ends.squeeze();
    }

private:
    QString m_chars;
    QVector<int> m_ends; // end of each row's text in m_chars
};

// Texts that repeat across rows (category names, genre lists): each distinct
// value is kept once, a row holds its index.
template<typename T>
class InternedValues
{
public:
    int size() const { return int(m_rows.size()); }
    void clear()
    {
        m_distinct.clear();
        m_index.clear();
        m_rows.clear();
    }
    void append(const T &value)
    {
        auto it = m_index.constFind(value);
        int i;
        if (it == m_index.constEnd()) {
            i = int(m_distinct.size());
            m_distinct.append(value);
            m_index.insert(value, i);
        } else {
            i = *it;
        }
        m_rows.append(i);
    }
    const T &at(int row) const { return m_distinct[m_rows[row]]; }
    void squeeze() { m_rows.squeeze(); }

private:
    QVector<T> m_distinct;
    QHash<T, int> m_index;
    QVector<int> m_rows;
};

using InternedTexts = InternedValues<QString>;
using InternedTextLists = InternedValues<QStringList>;

} // namespace kalvane
