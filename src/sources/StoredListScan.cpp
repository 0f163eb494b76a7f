/*
 * Walks the text once, keeping a stack of open brackets, and notes the byte offsets where the
 * top-level members begin and end. Members are counted only while the stack holds just the outer
 * bracket; deeper text is skipped. An early return leaves `isArray` false with the other fields
 * possibly half filled, so callers must test it first.
 */
#include "sources/StoredListScan.h"

#include <cstring>
#include <vector>

namespace kalvane {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

StoredListScan scanStoredList(const QByteArray &text, qsizetype keep)
{
    StoredListScan scan;
    const char *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(p[i]))
        ++i;
    if (i == n || p[i] != '[')
        return scan;
    std::vector<char> open{'['};
    ++i;
    bool expectMember = true; // after the bracket or a comma, before the member starts
    qsizetype lastMemberEnd = -1; // end of the member just read, at depth 1
    while (i < n) {
        const char c = p[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (open.size() == 1) {
            if (c == ',') {
                // A comma needs a member before it, so "[,1]" and "[1,,2]" are refused.
                if (expectMember)
                    return scan;
                // In "[1,2,3]" with `keep` 2, the second comma sets `headEnd` to 4, the "3" sets
                // `restBegin` to 5 and the closing bracket sets `restEnd` to 6: the head is
                // "[1,2", the rest "3".
                if (scan.count == keep)
                    scan.headEnd = lastMemberEnd;
                expectMember = true;
                ++i;
                continue;
            }
            if (c == ']') {
                // "[]" passes, but "[1,]" does not.
                if (expectMember && scan.count > 0)
                    return scan;
                if (scan.count <= keep)
                    scan.headEnd = lastMemberEnd < 0 ? i : lastMemberEnd;
                else
                    scan.restEnd = lastMemberEnd;
                open.pop_back();
                ++i;
                break;
            }
            if (!expectMember)
                return scan;
            expectMember = false;
            if (scan.count == keep)
                scan.restBegin = i;
            ++scan.count;
            if (c != '"' && c != '[' && c != '{') {
                // A bare number or word: up to the next delimiter.
                while (i < n && !isBlank(p[i]) && !std::strchr(",]}[{\"", p[i]))
                    ++i;
                lastMemberEnd = i;
                continue;
            }
        }
        if (c == '"') {
            // To the closing quote, past escaped characters.
            ++i;
            for (;;) {
                const void *q = std::memchr(p + i, '"', size_t(n - i));
                if (!q)
                    return scan;
                qsizetype j = static_cast<const char *>(q) - p;
                // An odd run of backslashes means the quote is escaped, an even run that the
                // backslashes escape each other and the quote closes the string.
                qsizetype slashes = 0;
                while (j - 1 - slashes >= i && p[j - 1 - slashes] == '\\')
                    ++slashes;
                i = j + 1;
                if (slashes % 2 == 0)
                    break;
            }
        } else if (c == '[' || c == '{') {
            open.push_back(c);
            ++i;
        } else if (c == ']' || c == '}') {
            if (open.size() < 2 || open.back() != (c == ']' ? '[' : '{'))
                return scan;
            open.pop_back();
            ++i;
        } else {
            // Commas, colons and words inside a nested member pass unchecked, so `isArray` does
            // not prove valid JSON.
            ++i;
        }
        if (open.size() == 1)
            lastMemberEnd = i;
    }
    if (!open.empty())
        return scan;
    while (i < n && isBlank(p[i]))
        ++i;
    scan.isArray = i == n;
    if (scan.count <= keep)
        scan.restBegin = scan.restEnd = 0;
    return scan;
}

} // namespace kalvane
