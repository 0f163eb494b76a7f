/*
 * Talks to an Xtream server's player_api.php and turns its replies into the application's
 * channels, movies, series and episodes. A fetch call builds the request address, awaits the reply
 * and, for lists, passes the body to a background job that decodes and converts it item by item.
 * Categories are fetched separately and joined in by id during conversion. A conversion context,
 * made anew for each body, carries shared texts and address beginnings from item to item to save
 * parsing and memory. It must not be used across two servers or accounts, because the remembered
 * beginnings contain both.
 */
#include "providers/xtream/XtreamAPI.h"

#include "model/Error.h"
#include "model/ReferenceDate.h"
#include "providers/http/Background.h"
#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"
#include "providers/xtream/NumberText.h"

#include <QLoggingCategory>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QUuid>
#include <algorithm>
#include <array>
#include <string_view>

// The threshold is warning, so the qCDebug lines below stay silent unless the category is switched
// on.
Q_LOGGING_CATEGORY(lcXtream, "kalvane.xtream", QtWarningMsg)

namespace kalvane {

using namespace xtream;

namespace {

// Used when neither the category map nor the item itself gives a name.
const QString kUncategorized = QStringLiteral("Uncategorized");
const QString kSeriesFallback = QStringLiteral("SERIJE NOVO");

struct CountryKeyword
{
    const char *keyword; // lower case, UTF-8
    const char *country;
};

// Tried in this order; the first keyword found anywhere in the name wins.
const std::array<CountryKeyword, 35> kCountryKeywords = {{
    {"hrvat", "Hrvatska"}, {"croatia", "Hrvatska"},
    {"srbij", "Srbija"}, {"serbia", "Srbija"},
    {"bosn", "Bosna i Hercegovina"}, {"bih", "Bosna i Hercegovina"},
    {"crn", "Crna Gora"}, {"montenegro", "Crna Gora"},
    {"makedon", "Makedonija"}, {"macedonia", "Makedonija"},
    {"sloven", "Slovenija"},
    {"usa", "SAD"}, {"united states", "SAD"},
    {"uk", "Ujedinjeno Kraljevstvo"}, {"britain", "Ujedinjeno Kraljevstvo"},
    {"german", "Njemačka"}, {"deutsch", "Njemačka"},
    {"ital", "Italija"},
    {"franc", "Francuska"},
    {"španjol", "Španjolska"}, {"spain", "Španjolska"},
    {"turk", "Turska"},
    {"rus", "Rusija"},
    {"alban", "Albanija"},
    {"bulgar", "Bugarska"},
    {"pol", "Poljska"},
    {"austri", "Austrija"},
    {"switz", "Švicarska"},
    {"sweden", "Švedska"}, {"švedsk", "Švedska"},
    {"denmark", "Danska"}, {"dansk", "Danska"},
    {"nederland", "Nizozemska"}, {"nether", "Nizozemska"},
    {"hungar", "Mađarska"},
}};

// The names must match the countries of the keyword table letter for letter, as
// languageFromCategory compares them whole. A country added there without a row here yields no
// language.
const std::array<std::pair<const char *, const char *>, 23> kCountryLanguages = {{
    {"Hrvatska", "hr"}, {"Srbija", "sr"}, {"Bosna i Hercegovina", "bs"}, {"Crna Gora", "sr"},
    {"Makedonija", "mk"}, {"Slovenija", "sl"}, {"SAD", "en"}, {"Ujedinjeno Kraljevstvo", "en"},
    {"Njemačka", "de"}, {"Austrija", "de"}, {"Danska", "da"}, {"Mađarska", "hu"},
    {"Italija", "it"}, {"Francuska", "fr"}, {"Španjolska", "es"}, {"Turska", "tr"},
    {"Rusija", "ru"}, {"Albanija", "sq"}, {"Bugarska", "bg"}, {"Poljska", "pl"},
    {"Švicarska", "de"}, {"Švedska", "sv"}, {"Nizozemska", "nl"},
}};

// Holds the keywords as QString, so that a search does not convert all the UTF-8 rows again.
struct KeywordTable
{
    QList<std::pair<QString, QString>> rows;
    KeywordTable()
    {
        for (const auto &row : kCountryKeywords)
            rows.append({QString::fromUtf8(row.keyword), QString::fromUtf8(row.country)});
    }
};

// Built on first use; the initialisation of a local static is thread-safe, which matters because
// conversions run in background jobs.
const KeywordTable &keywordTable()
{
    static const KeywordTable table;
    return table;
}

// The map wins over the name sent with the item, and an id the map lacks falls back to that name.
// An item name that is present but empty is kept as it is.
QString categoryNameFor(const std::optional<QString> &categoryId, const std::optional<QString> &categoryName,
                        const XtreamAPI::CategoryMap &categories)
{
    if (categoryId && !categories.isEmpty()) {
        auto it = categories.constFind(*categoryId);
        if (it != categories.constEnd())
            return it.value();
    }
    return categoryName.value_or(kUncategorized);
}

// A server-sent text that goes into a URL path as one segment.
QString idSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Encodes the credentials once for a whole list. The result is for stream paths; request addresses
// take the raw credentials, because requestURLText encodes them itself and a second pass would
// turn "%26" into "%2526".
XtreamAPI::EncodedAccount encodedAccount(const QString &username, const QString &password, const QString &serverURL)
{
    return {serverURL, XtreamAPI::encodePathSegment(username), XtreamAPI::encodePathSegment(password)};
}

QUrl requestURL(const QString &username, const QString &password, const QString &serverURL,
                const QString &action)
{
    auto url = parseUrl(XtreamAPI::requestURLText(username, password, serverURL, action));
    if (!url)
        throw APIError::invalidURL();
    return *url;
}

// When an id occurs twice, the later name replaces the earlier one.
XtreamAPI::CategoryMap categoryMap(const QList<CategoryData> &list)
{
    XtreamAPI::CategoryMap map;
    map.reserve(list.size());
    for (const auto &c : list)
        map.insert(c.categoryId, c.categoryName);
    return map;
}

} // namespace

XtreamAPI::XtreamAPI(NetworkManager *network) : m_network(network) {}

// A null manager given to the constructor means the shared one, looked up at each call.
NetworkManager *XtreamAPI::network() const
{
    return m_network ? m_network : NetworkManager::shared();
}

QString XtreamAPI::encodeCredential(const QString &text)
{
    QString out = text;
    // The percent sign must go first, or it would encode the signs the later steps put in: "a&b"
    // would become "a%26b" and then "a%2526b".
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('&'), QLatin1String("%26"));
    out.replace(QLatin1Char('+'), QLatin1String("%2B"));
    out.replace(QLatin1Char('='), QLatin1String("%3D"));
    out.replace(QLatin1Char('?'), QLatin1String("%3F"));
    out.replace(QLatin1Char('@'), QLatin1String("%40"));
    out.replace(QLatin1Char(' '), QLatin1String("%20"));
    out.replace(QLatin1Char('#'), QLatin1String("%23"));
    return out;
}

QString XtreamAPI::encodePathSegment(const QString &text)
{
    // A "/" or "\" would split the segment; "." and ".." alone would walk the path.
    QString out = encodeCredential(text);
    out.replace(QLatin1Char('/'), QLatin1String("%2F"));
    out.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    // Dots inside a longer text are harmless and stay, so "a.b" is left alone.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(QLatin1Char('.'), QLatin1String("%2E"));
    return out;
}

// The action is appended as given, so it must start with "&" and be encoded already; an empty one
// asks for the account data.
QString XtreamAPI::requestURLText(const QString &username, const QString &password, const QString &serverURL,
                                  const QString &action)
{
    return serverURL + QLatin1String("/player_api.php?username=") + encodeCredential(username)
        + QLatin1String("&password=") + encodeCredential(password) + action;
}

// ---- conversions -----------------------------------------------------------

std::optional<QString> XtreamAPI::countryFromCategory(const QString &categoryName)
{
    // The keywords are lower case, so the name is lowered once before the search. "HRVATSKA HD"
    // contains "hrvat" and gives "Hrvatska".
    const QString lower = categoryName.toLower();
    for (const auto &row : keywordTable().rows)
        if (lower.contains(row.first))
            return row.second;
    return std::nullopt;
}

// A given country decides alone: if it has no row, the result is empty and the name is not
// searched.
std::optional<QString> XtreamAPI::languageFromCategory(const QString &categoryName,
                                                       const std::optional<QString> &country)
{
    if (country) {
        for (const auto &row : kCountryLanguages)
            if (*country == QString::fromUtf8(row.first))
                return QString::fromLatin1(row.second);
        return std::nullopt;
    }
    // Reached without a country. When countryFromCategory found none for the same name, only
    // "english" can still match, since its table holds the other keywords too.
    const QString lower = categoryName.toLower();
    auto has = [&](const char *k) { return lower.contains(QLatin1String(k)); };
    if (has("hrvat"))
        return QStringLiteral("hr");
    if (has("srbij"))
        return QStringLiteral("sr");
    if (has("bosn"))
        return QStringLiteral("bs");
    if (has("english") || has("usa") || has("uk"))
        return QStringLiteral("en");
    if (has("deutsch") || has("german"))
        return QStringLiteral("de");
    return std::nullopt;
}

namespace {

// A name lower-cased once for the keyword tests of a channel. Most names
// are short ASCII: those are lowered on the stack, without a copy of the
// text; the rest are lowered as QString does it.
class LoweredName
{
public:
    // One character outside ASCII sends the whole name to the QString path, as does a length above
    // the buffer's 160.
    explicit LoweredName(const QString &name)
    {
        const qsizetype n = name.size();
        if (n <= qsizetype(sizeof m_ascii)) {
            const QChar *in = name.constData();
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t c = in[i].unicode();
                if (c >= 0x80) {
                    m_size = -1;
                    break;
                }
                m_ascii[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            }
            // Still 0 means the loop met no character outside ASCII. An empty name also ends here
            // with size 0 and matches no keyword.
            if (m_size == 0)
                m_size = n;
        } else {
            m_size = -1;
        }
        if (m_size < 0)
            m_lower = name.toLower();
    }

    // Keywords must be lower-case ASCII, or they cannot match the lowered text.
    bool contains(const char *keyword) const
    {
        if (m_size < 0)
            return m_lower.contains(QLatin1String(keyword));
        // The buffer has no terminator, so the length is passed along.
        return std::string_view(m_ascii, size_t(m_size)).find(keyword) != std::string_view::npos;
    }

private:
    char m_ascii[160];
    qsizetype m_size = 0; // -1: not ASCII or too long, m_lower holds it
    QString m_lower;
};

// Any of these marks anywhere in the name is enough, so a "4K" channel counts as HD as well.
bool isHD(const LoweredName &lower)
{
    for (const char *k : {"hd", "1080", "720", "fhd", "uhd", "4k"})
        if (lower.contains(k))
            return true;
    return false;
}

std::optional<Resolution> resolutionOf(const LoweredName &lower)
{
    // The order matters: "uhd" and "fhd" contain "hd" and must be tried before it. "Sport HD 1080"
    // gives fhd because "1080" also comes before "hd".
    static const std::array<std::pair<const char *, Resolution>, 8> tests = {{
        {"4k", Resolution::uhd}, {"uhd", Resolution::uhd}, {"fhd", Resolution::fhd}, {"1080", Resolution::fhd},
        {"hd", Resolution::hd}, {"720", Resolution::hd}, {"sd", Resolution::sd}, {"480", Resolution::sd},
    }};
    for (const auto &t : tests)
        if (lower.contains(t.first))
            return t.second;
    return std::nullopt;
}

} // namespace

// This and resolutionFromName each lower the name for themselves; convertStream lowers it once and
// asks both questions of that.
bool XtreamAPI::isHDName(const QString &name)
{
    return isHD(LoweredName(name));
}

std::optional<Resolution> XtreamAPI::resolutionFromName(const QString &name)
{
    return resolutionOf(LoweredName(name));
}

// Cuts at a comma, slash, bar or semicolon, trims the pieces and drops blank ones: "Drama,
// Sci-Fi/Action" gives three genres. Order and duplicates are kept.
QStringList XtreamAPI::parseGenres(const std::optional<QString> &genre)
{
    QStringList out;
    if (!genre || genre->isEmpty())
        return out;
    const QString &text = *genre;
    qsizetype start = 0;
    // The index runs one past the last character so that the end of the text closes the final
    // piece.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char(',') || text[i] == QLatin1Char('/')
            || text[i] == QLatin1Char('|') || text[i] == QLatin1Char(';')) {
            const QString piece = text.mid(start, i - start).trimmed();
            if (!piece.isEmpty())
                out << piece;
            start = i + 1;
        }
    }
    return out;
}

// Reads free-form durations by picking out the numbers and the mark after each. "01:45:00" gives
// 105, "1h 30m" gives 90 and "90 min" gives 90; text without a usable number gives nothing.
std::optional<qint64> XtreamAPI::parseDurationMinutes(const std::optional<QString> &duration)
{
    if (!duration)
        return std::nullopt;
    const QString &text = *duration;
    // Runs of decimal digits, each with the first letter or ":" after it;
    // the first three are enough.
    struct Run { qint64 value; QChar unit; };
    Run runs[3];
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < 3;) {
        if (text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            qsizetype j = i;
            while (j < text.size() && text[j].unicode() >= '0' && text[j].unicode() <= '9')
                ++j;
            auto value = wholeInteger(QStringView(text).mid(i, j - i));
            qsizetype k = j;
            // Blanks between number and unit are passed over, so "2 h" reads like "2h". At the end
            // of the text the unit is a null character, which equals none of the marks tested
            // below.
            while (k < text.size() && text[k] == QLatin1Char(' '))
                ++k;
            const QChar unit = k < text.size() ? text[k].toLower() : QChar();
            // A run too long for 64 bits is left out and takes no slot.
            if (value)
                runs[count++] = {*value, unit};
            i = j;
        } else {
            ++i;
        }
    }
    if (count == 0)
        return std::nullopt;
    // Nobody watches for longer than a century; larger runs are noise and
    // would overflow below.
    constexpr qint64 kMaxRun = 100LL * 365 * 24 * 60;
    // The bound is 52560000 minutes. Any run above it refuses the whole text, even one that would
    // not enter the result.
    for (int i = 0; i < count; ++i)
        if (runs[i].value > kMaxRun)
            return std::nullopt;
    // "01:45:00" (hours, minutes, seconds) and "1:45:00".
    if (count == 3 && runs[0].unit == QLatin1Char(':') && runs[1].unit == QLatin1Char(':'))
        return runs[0].value * 60 + runs[1].value;
    // "1h 30m", "2h", "1h30".
    if (runs[0].unit == QLatin1Char('h')) {
        // A second number counts as minutes unless it is marked as seconds: "1h 30" gives 90, "1h
        // 30s" gives 60.
        qint64 minutes = runs[0].value * 60;
        if (count > 1 && runs[1].unit != QLatin1Char('s'))
            minutes += runs[1].value;
        return minutes;
    }
    return runs[0].value;
}

namespace {

// The context's parser is used where there is one; single conversions without a context go to
// parseUrl.
std::optional<QUrl> parseWith(XtreamAPI::ConversionContext *context, const QString &text)
{
    return context ? context->streams.parse(text) : parseUrl(text);
}

// Serves series covers and episode thumbnails. Channel logos and movie posters go through
// imageKeptAsText instead.
std::optional<QUrl> imageWith(XtreamAPI::ConversionContext *context, const QString &text)
{
    return onlyWebImage(context ? context->images.parse(text) : parseUrl(text));
}

// The category id as the context keeps it, so that equal ids share one text.
OptionalText sharedCategoryId(XtreamAPI::ConversionContext *context, const std::optional<QString> &id)
{
    // Without a context there is nothing to share with, and a missing id stays missing.
    if (!context || !id)
        return id;
    auto it = context->categoryIds.constFind(*id);
    if (it == context->categoryIds.constEnd())
        it = context->categoryIds.insert(*id, *id);
    // QString copies share their buffer, so the many items of one category hold a single text for
    // its id.
    return *it;
}

// A checked address kept as its encoded text, which reads back as the same
// address: a parsed QUrl per channel, two per channel, took most of a big
// list's memory. Its scheme and host are shared with the addresses before it.
UrlText keptAsText(XtreamAPI::ConversionContext *context, UrlText::Start XtreamAPI::ConversionContext::*shared, QUrl url)
{
    // Without a context there is no earlier address to share a beginning with.
    if (!context)
        return UrlText(std::move(url));
    UrlText::Start &held = context->*shared;
    const QByteArray text = url.toEncoded();
    const qsizetype hostAt = text.indexOf("//");
    const qsizetype pathAt = hostAt < 0 ? -1 : text.indexOf('/', hostAt + 2);
    // An address without "//", or without a path behind the host, cannot be cut and is kept in one
    // piece.
    if (pathAt < 0)
        return UrlText::fromValidText(text);
    const QByteArrayView start = QByteArrayView(text).first(pathAt);
    // Only the latest beginning is remembered. Lists whose addresses stay on one host gain most; a
    // change of host replaces it.
    if (held.isNull() || held.text() != start)
        held = UrlText::Start(start.toByteArray());
    return UrlText::fromValidText(held, QByteArrayView(text).sliced(pathAt));
}

// Characters that a URL path keeps as they are written, whatever reads it.
bool plainPathText(QStringView text)
{
    // A percent sign is not plain, so text with encoded characters takes the full reading. Empty
    // text passes.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/';
        if (!plain)
            return false;
    }
    return true;
}

// Where the path of an address text starts (the first "/" after "//"), as
// keptAsText splits it; -1 when there is none.
qsizetype pathStart(QStringView text)
{
    const qsizetype hostAt = text.indexOf(QLatin1String("//"));
    return hostAt < 0 ? -1 : text.indexOf(QLatin1Char('/'), hostAt + 2);
}

// A logo address whose start (scheme and host) was seen to come back from
// the full reading unchanged, and whose path holds only plain characters,
// reads back as its own text: it is kept so without parsing it. Nothing
// when the address needs the full reading.
std::optional<UrlText> plainLogo(XtreamAPI::ConversionContext *context, const QString &text)
{
    // Until notePlainLogo has recorded a beginning, every logo takes the full way.
    if (!context || context->plainImageStart.isNull())
        return std::nullopt;
    const qsizetype at = context->plainImageText.size();
    if (text.size() <= at || text[at] != QLatin1Char('/') || !text.startsWith(context->plainImageText))
        return std::nullopt;
    const QStringView path = QStringView(text).sliced(at);
    // The logo service's folder is rewritten by the full reading.
    if (!plainPathText(path) || path.contains(QLatin1String("/icons/png/")))
        return std::nullopt;
    // The path was found to be ASCII, so the Latin-1 conversion loses nothing.
    return UrlText::fromValidText(context->plainImageStart, path.toLatin1());
}

// After a logo went the full way: when it came back as the text it was sent
// as, later logos with the same start may take plainLogo.
void notePlainLogo(XtreamAPI::ConversionContext *context, const QString &text, const UrlText &kept)
{
    if (!context)
        return;
    const qsizetype at = pathStart(text);
    // Any difference between the text sent and the text kept means the full reading changes such
    // addresses, so the shortcut must not be learned from this one.
    if (at <= 0 || !plainPathText(QStringView(text).sliced(at)) || kept.text() != text.toUtf8())
        return;
    const QStringView start = QStringView(text).first(at);
    // imageStart was set by keptAsText for this same logo; a mismatch means it does not stand for
    // this beginning.
    if (context->imageStart.isNull() || context->imageStart.text() != start.toUtf8())
        return;
    // The two fields describe the same beginning, one to compare with and one to build from, and
    // must change together.
    context->plainImageText = start.toString();
    context->plainImageStart = context->imageStart;
}

// A logo or poster address as the list keeps it: as text, read without
// parsing when plainLogo may take it. Nothing for blank or unparsable text.
std::optional<UrlText> imageKeptAsText(XtreamAPI::ConversionContext *context, const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The shortcut comes first because it saves the parsing; an empty answer says nothing about
    // whether the address is good.
    if (auto plain = plainLogo(context, *text))
        return plain;
    auto image = normalizedLogoURL(text, context ? &context->images : nullptr);
    if (!image)
        return std::nullopt;
    // This must precede notePlainLogo, which reads the imageStart set here.
    UrlText kept = keptAsText(context, &XtreamAPI::ConversionContext::imageStart, std::move(*image));
    notePlainLogo(context, *text, kept);
    return kept;
}

QUuid newId(XtreamAPI::ConversionContext *context)
{
    return context ? context->ids.next() : QUuid::createUuid();
}

} // namespace

// Builds the stream address first and gives nothing when it cannot be parsed, so that no channel
// without an address reaches the list. With a context, the first address whose tail survives
// parsing teaches liveStart, and the following ones are made by joining texts.
std::optional<Channel> XtreamAPI::convertStream(const StreamData &s, const CategoryMap &categories,
                                                const EncodedAccount &account, ConversionContext *context)
{
    const QString id = QString::number(s.streamId);
    Channel c;
    if (context && !context->liveStart.isNull()) {
        // Every live address of the list differs only in the id, which
        // reads back as written.
        c.streamURL = UrlText::fromValidText(context->liveStart, id.toLatin1() + ".m3u8");
    } else {
        auto url = parseWith(context, account.serverURL + QLatin1String("/live/") + account.username
                                          + QLatin1Char('/') + account.password + QLatin1Char('/') + id
                                          + QLatin1String(".m3u8"));
        if (!url)
            return std::nullopt;
        c.streamURL = keptAsText(context, &XtreamAPI::ConversionContext::streamStart, std::move(*url));
        if (context) {
            // The start of the address the server and the account make,
            // when it came back with the id and ".m3u8" as written.
            const QByteArray text = c.streamURL.text();
            const QByteArray tail = id.toLatin1() + ".m3u8";
            if (text.endsWith(tail) && pathStart(QString::fromUtf8(text)) >= 0)
                context->liveStart = UrlText::Start(text.chopped(tail.size()));
        }
    }
    const QString category = categoryNameFor(s.categoryId, s.categoryName, categories);
    // Any value other than 1, or none at all, means no catch-up.
    const bool catchup = s.tvArchive && *s.tvArchive == 1;
    c.id = newId(context);
    c.name = s.name;
    c.logoURL = imageKeptAsText(context, s.streamIcon);
    c.category = category;
    // The server's guide keys channels by epg_channel_id; panels that leave it
    // empty are matched by the stream id and then by name.
    if (s.epgChannelId && !s.epgChannelId->trimmed().isEmpty())
        c.epgId = *s.epgChannelId;
    else
        c.epgId = id;
    c.streamId = id;
    // The keyword search runs once per distinct category name; the remaining channels of that
    // category copy its result and share its texts.
    if (context) {
        auto it = context->categoryTexts.constFind(category);
        if (it == context->categoryTexts.constEnd()) {
            auto country = countryFromCategory(category);
            // The language is worked out from the country, so this must run before the country is
            // moved into the cache.
            auto language = languageFromCategory(category, country);
            it = context->categoryTexts.insert(category, {std::move(country), std::move(language), category});
        }
        c.country = it->country;
        c.language = it->language;
        c.groupName = it->name;
    } else {
        c.country = countryFromCategory(category);
        c.language = languageFromCategory(category, c.country);
        c.groupName = category;
    }
    // Quality is judged by the channel's own name, not by its category.
    const LoweredName lower(s.name);
    c.isHD = isHD(lower);
    c.groupId = sharedCategoryId(context, s.categoryId);
    c.streamType = StreamType::live;
    c.resolution = resolutionOf(lower);
    c.catchupSupported = catchup;
    // tvArchiveDuration wins over tvArchiveDays when both are sent. The days are filled in even
    // when catch-up is off, so they do not show by themselves that it is supported.
    c.catchupDays = s.tvArchiveDuration ? s.tvArchiveDuration : s.tvArchiveDays;
    if (catchup)
        c.catchupType = CatchupType::xtream;
    return c;
}

// Works like convertStream: nothing is returned when the address cannot be parsed, and movieStart
// is learned from the first address that allows it.
std::optional<Movie> XtreamAPI::convertMovie(const VodItem &item, const CategoryMap &categories,
                                             const EncodedAccount &account, ConversionContext *context)
{
    const QString id = QString::number(item.streamId);
    // The default stands in for a missing extension; an empty one sent by the server is used as it
    // is.
    const QString extension = item.containerExtension.value_or(QStringLiteral("mp4"));
    const QString tail = id + QLatin1Char('.') + idSegment(extension);
    // Movie addresses of a list differ only in id and extension; when those
    // read back as written, the start seen once is reused unparsed.
    const bool plainTail = plainPathText(tail);
    Movie m;
    if (context && plainTail && !context->movieStart.isNull()) {
        m.videoURL = UrlText::fromValidText(context->movieStart, tail.toLatin1());
    } else {
        auto url = parseWith(context, account.serverURL + QLatin1String("/movie/") + account.username
                                          + QLatin1Char('/') + account.password + QLatin1Char('/') + tail);
        if (!url)
            return std::nullopt;
        m.videoURL = keptAsText(context, &XtreamAPI::ConversionContext::streamStart, std::move(*url));
        if (context && plainTail) {
            const QByteArray text = m.videoURL.text();
            const QByteArray tailText = tail.toLatin1();
            // As for live channels, the beginning is kept only if the tail came back unchanged,
            // since later movies are joined to it without parsing.
            if (text.endsWith(tailText) && pathStart(QString::fromUtf8(text)) >= 0)
                context->movieStart = UrlText::Start(text.chopped(tailText.size()));
        }
    }
    m.id = newId(context);
    m.title = item.name;
    m.posterURL = imageKeptAsText(context, item.streamIcon);
    m.description = item.description.value_or(QString());
    // The whole text must be a number: "2019" is taken, while "2019-05-01" leaves the year empty.
    if (item.year)
        m.year = wholeInteger(*item.year);
    if (item.rating)
        m.rating = wholeFloating(*item.rating);
    m.duration = parseDurationMinutes(item.duration);
    m.genres = parseGenres(item.genre);
    m.categoryId = sharedCategoryId(context, item.categoryId);
    m.categoryName = categoryNameFor(item.categoryId, item.categoryName, categories);
    m.tmdbId = item.tmdbId;
    m.streamId = id;
    return m;
}

// Always gives a series, since no stream address is needed; a cover that is missing or refused
// just leaves the poster empty.
Series XtreamAPI::convertSeries(const SeriesData &s, const CategoryMap &categories, ConversionContext *context)
{
    Series out;
    out.id = newId(context);
    out.title = s.name;
    if (s.cover) {
        if (auto cover = imageWith(context, *s.cover))
            out.posterURL = keptAsText(context, &XtreamAPI::ConversionContext::imageStart, std::move(*cover));
    }
    out.description = s.plot.value_or(QString());
    // Takes the year from the front of the date: "2019-05-01" gives 2019, while "01/05/2019"
    // begins with "01/0" and gives none.
    if (s.releaseDate && !s.releaseDate->isEmpty())
        out.year = wholeInteger(QStringView(*s.releaseDate).left(4));
    if (s.rating)
        out.rating = wholeFloating(*s.rating);
    out.seriesId = s.seriesId;
    // The order is the reverse of categoryNameFor: the series' own non-empty name comes first,
    // then the map, then the fixed fallback.
    if (s.categoryName && !s.categoryName->isEmpty()) {
        out.categoryName = s.categoryName;
    } else if (s.categoryId && !categories.isEmpty() && categories.contains(*s.categoryId)) {
        out.categoryName = categories.value(*s.categoryId);
    } else {
        out.categoryName = kSeriesFallback;
    }
    return out;
}

std::optional<Episode> XtreamAPI::convertEpisode(const EpisodeData &e, const EncodedAccount &account,
                                                 ConversionContext *context)
{
    // Without an id there is no address to play, so the episode is dropped.
    if (!e.id)
        return std::nullopt;
    const QString extension = e.containerExtension.value_or(QStringLiteral("mp4"));
    // The episode id is text from the server, not a number as for channels and movies, and is
    // therefore encoded like the extension.
    auto url = parseWith(context, account.serverURL + QLatin1String("/series/") + account.username + QLatin1Char('/')
                        + account.password + QLatin1Char('/') + idSegment(*e.id) + QLatin1Char('.')
                        + idSegment(extension));
    if (!url)
        return std::nullopt;
    Episode out;
    out.id = newId(context);
    out.number = e.episodeNum.value_or(0);
    // A missing number counts as 0, so an episode with neither title nor number is called "Episode
    // 0".
    out.title = e.title ? *e.title : QStringLiteral("Episode ") + QString::number(out.number);
    if (e.info) {
        out.description = e.info->plot.value_or(QString());
        if (e.info->movieImage)
            out.thumbnailURL = imageWith(context, *e.info->movieImage);
        // The text must be a bare number: "45" is taken, while "00:45:00" leaves the duration
        // empty.
        if (e.info->duration)
            out.duration = wholeInteger(*e.info->duration);
    }
    out.videoURL = *url;
    out.fileId = QString();
    return out;
}

// Gives the seasons in numeric order with the episodes in the order received. A reply without
// episodes gives an empty list.
QList<Season> XtreamAPI::convertSeasons(const SeriesInfoResponse &response, const EncodedAccount &account)
{
    QList<Season> seasons;
    if (!response.episodes)
        return seasons;
    // Sorted as a copy, because the response is const.
    auto pairs = *response.episodes;
    // A key that is not a number counts as 0, for sorting and as the season number; the season's
    // name still shows the key as sent.
    auto keyNumber = [](const QString &key) { return wholeInteger(key).value_or(0); };
    // Comparing numbers puts "2" before "10", which a text comparison would not. The stable sort
    // keeps the server's order among keys of equal number.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const auto &a, const auto &b) { return keyNumber(a.first) < keyNumber(b.first); });
    ConversionContext context;
    for (const auto &[key, episodes] : pairs) {
        Season season;
        for (const auto &e : episodes)
            if (auto episode = convertEpisode(e, account, &context))
                season.episodes.append(std::move(*episode));
        // A season whose episodes were all dropped, or which had none, is left out.
        if (season.episodes.isEmpty())
            continue;
        season.id = context.ids.next();
        season.number = keyNumber(key);
        season.name = QStringLiteral("Season ") + key;
        seasons.append(std::move(season));
    }
    return seasons;
}


namespace {

// Called before an item is appended, with the count already held: at a limit of 3 the fourth item
// finds 3 and throws, so the list never grows past the limit.
void refuseMoreThan(qint64 maxItems, qint64 have)
{
    if (have >= maxItems)
        throw InputLimitError(InputLimitError::Kind::tooManyItems, maxItems);
}

// A list that names more items than the limit is refused before any is made;
// otherwise room is made for them at once. Returns the limit.
template<typename T>
qint64 reservedForList(QList<T> &list, qsizetype named)
{
    // The count comes from member names in the body, not from converted items. The callers
    // therefore test the real number again with refuseMoreThan while the list grows.
    const qint64 maxItems = inputLimits().maxListItems;
    if (named > maxItems)
        throw InputLimitError(InputLimitError::Kind::tooManyItems, maxItems);
    list.reserve(named);
    return maxItems;
}

} // namespace

// Each item is converted as soon as it is read, so that the raw list is never
// held beside the converted one, and the body's memory goes as it is read.
QList<Movie> XtreamAPI::moviesFromBody(QByteArray body, const CategoryMap &categories,
                                       const EncodedAccount &account)
{
    // An error reply is looked for first, so that the server's message reaches the caller instead
    // of a failure to read a list.
    if (auto error = errorReply(body))
        throw APIError::serverError(*error);
    QList<Movie> out;
    // The count must be taken before readVodItems, which gives the body's memory back while it
    // reads.
    const qint64 maxItems = reservedForList(out, countMembers(body, "stream_id"));
    ConversionContext context;
    // Movies without a usable address are skipped and do not count towards the limit.
    readVodItems(body, [&](VodItem &item) {
        if (auto movie = convertMovie(item, categories, account, &context)) {
            refuseMoreThan(maxItems, out.size());
            out.append(std::move(*movie));
        }
    }, Consumed::release);
    // Lets go of what is left of the body before the list is handed back.
    body = QByteArray();
    return out;
}

// Follows the same steps as moviesFromBody: error reply, count, then reading with release.
QList<Channel> XtreamAPI::channelsFromBody(QByteArray body, const CategoryMap &categories,
                                           const EncodedAccount &account)
{
    if (auto error = errorReply(body))
        throw APIError::serverError(*error);
    QList<Channel> out;
    const qint64 maxItems = reservedForList(out, countMembers(body, "stream_id"));
    ConversionContext context;
    readStreams(body, [&](StreamData &stream) {
        if (auto channel = convertStream(stream, categories, account, &context)) {
            refuseMoreThan(maxItems, out.size());
            out.append(std::move(*channel));
        }
    }, Consumed::release);
    body = QByteArray();
    return out;
}

// Takes no account because a series carries no stream address; those are made later, in
// convertSeasons.
QList<Series> XtreamAPI::seriesFromBody(QByteArray body, const CategoryMap &categories)
{
    if (auto error = errorReply(body))
        throw APIError::serverError(*error);
    QList<Series> out;
    const qint64 maxItems = reservedForList(out, countMembers(body, "series_id"));
    ConversionContext context;
    readSeriesList(body, [&](SeriesData &s) {
        // Tested before converting, as convertSeries never drops an item.
        refuseMoreThan(maxItems, out.size());
        out.append(convertSeries(s, categories, &context));
    }, Consumed::release);
    body = QByteArray();
    return out;
}

// ---- operations ------------------------------------------------------------

namespace {

// Categories are an extra, so an Error caught here gives an empty map instead of failing the
// caller; the items then fall back to their own category names or the fixed ones. The address is
// taken by value because the coroutine outlives the call that started it.
QCoro::Task<XtreamAPI::CategoryMap> fetchCategories(NetworkManager *network, QUrl url)
{
    try {
        const HttpReply reply = co_await network->get(url);
        // Jobs are named locals: GCC 12 mishandles lambda temporaries that
        // live across a co_await.
        auto job = [body = reply.body]() {
            // An error reply is treated like a server without categories.
            if (errorReply(body))
                return XtreamAPI::CategoryMap();
            return categoryMap(decodeCategories(body));
        };
        co_return co_await runInBackground(std::move(job));
    } catch (const Error &e) {
        qCDebug(lcXtream).noquote() << "❌ Categories failed:" << e.description();
    }
    co_return XtreamAPI::CategoryMap();
}

// Fetches a list's categories, then the list, and converts the list away
// from the GUI thread.
template<typename T>
QCoro::Task<QList<T>> fetchCategorisedList(
    NetworkManager *net, QString username, QString password, QString serverURL, QString categoriesAction,
    QString listAction,
    QList<T> (*fromBody)(QByteArray, const XtreamAPI::CategoryMap &, const XtreamAPI::EncodedAccount &),
    const char *label)
{
    // The list is asked for after the categories have arrived. A failed category fetch does not
    // stop it, but an invalid address throws here.
    const XtreamAPI::CategoryMap categories =
        co_await fetchCategories(net, requestURL(username, password, serverURL, categoriesAction));
    const QUrl url = requestURL(username, password, serverURL, listAction);
    HttpReply reply = co_await net->get(url);
    const XtreamAPI::EncodedAccount account = encodedAccount(username, password, serverURL);
    // The lambda is mutable so that the body can be moved on into the converter, which then owns
    // it and can release it while reading.
    auto job = [body = reply.body, categories, account, fromBody]() mutable {
        return fromBody(std::move(body), categories, account);
    };
    // QByteArray shares its data, so this copy would keep the whole body in memory during the
    // conversion.
    reply.body.clear();
    QList<T> items = co_await runInBackground(std::move(job));
    qCDebug(lcXtream).noquote() << label << items.size();
    co_return items;
}

} // namespace

// Gives nothing when the reply holds no user data; address, network and decoding errors are thrown
// to the caller. The small reply is decoded in place, without a background job.
QCoro::Task<std::optional<XtreamAccountInfo>> XtreamAPI::fetchAccountInfo(QString username, QString password,
                                                                          QString serverURL) const
{
    // Read before the first suspension, so the coroutine does not need this object afterwards.
    NetworkManager *net = network();
    const QUrl url = requestURL(username, password, serverURL, {});
    const HttpReply reply = co_await net->get(url);
    const AuthResponse auth = decodeAuthResponse(reply.body);
    if (!auth.userInfo)
        co_return std::nullopt;
    const UserInfo &u = *auth.userInfo;
    XtreamAccountInfo info;
    info.username = u.username.value_or(username);
    info.status = u.status.value_or(QStringLiteral("Unknown"));
    // The expiry comes as text holding Unix seconds. A missing or unreadable one leaves the date
    // unset.
    if (u.expDate) {
        if (auto seconds = wholeFloating(*u.expDate))
            info.expiryDate = dateFromUnixSeconds(*seconds);
    }
    info.maxConnections = u.maxConnections;
    info.activeConnections = u.activeConnections;
    // Trial means exactly the text "1"; a missing value counts as no trial.
    info.isTrial = u.isTrial && *u.isTrial == QLatin1String("1");
    qCDebug(lcXtream).noquote() << "✅ Account:" << info.status << info.formattedExpiryDate()
                                << "(" + info.daysRemainingText() + ")"
                                << info.activeConnections.value_or(QStringLiteral("?")) + "/"
                                       + info.maxConnections.value_or(QStringLiteral("?"));
    co_return info;
}

// An address that cannot be parsed throws, while errors during the fetch itself end in an empty
// map; fetchVODCategories does the same.
QCoro::Task<XtreamAPI::CategoryMap> XtreamAPI::fetchLiveCategories(QString username, QString password,
                                                                   QString serverURL) const
{
    const QUrl url = requestURL(username, password, serverURL, QStringLiteral("&action=get_live_categories"));
    co_return co_await fetchCategories(network(), url);
}

QCoro::Task<XtreamAPI::CategoryMap> XtreamAPI::fetchVODCategories(QString username, QString password,
                                                                  QString serverURL) const
{
    const QUrl url = requestURL(username, password, serverURL, QStringLiteral("&action=get_vod_categories"));
    co_return co_await fetchCategories(network(), url);
}

// Unlike the live and movie versions, an invalid address also gives an empty map here instead of
// an exception.
QCoro::Task<XtreamAPI::CategoryMap> XtreamAPI::fetchSeriesCategories(QString username, QString password,
                                                                     QString serverURL) const
{
    auto url = parseUrl(requestURLText(username, password, serverURL,
                                       QStringLiteral("&action=get_series_categories")));
    if (!url)
        co_return CategoryMap();
    co_return co_await fetchCategories(network(), *url);
}

QCoro::Task<QList<Channel>> XtreamAPI::fetchLiveStreams(QString username, QString password, QString serverURL) const
{
    // Nothing of this object is touched after the first suspension.
    return fetchCategorisedList<Channel>(network(), username, password, serverURL,
                                         QStringLiteral("&action=get_live_categories"),
                                         QStringLiteral("&action=get_live_streams"), &channelsFromBody,
                                         "📊 Live channels:");
}

// Not a coroutine itself: it hands its arguments to the shared one, which copies them into its own
// frame. The converter passed must return the same item type as the template argument.
QCoro::Task<QList<Movie>> XtreamAPI::fetchVODStreams(QString username, QString password, QString serverURL) const
{
    return fetchCategorisedList<Movie>(network(), username, password, serverURL,
                                       QStringLiteral("&action=get_vod_categories"),
                                       QStringLiteral("&action=get_vod_streams"), &moviesFromBody, "📊 Movies:");
}

// Does not use fetchCategorisedList because the requests go in the opposite order here, the list
// before its categories.
QCoro::Task<QList<Series>> XtreamAPI::fetchSeries(QString username, QString password, QString serverURL) const
{
    NetworkManager *net = network();
    const QUrl url = requestURL(username, password, serverURL, QStringLiteral("&action=get_series"));
    HttpReply reply = co_await net->get(url);
    // The categories are asked for only once the list came; a list the
    // server refused asks for none.
    if (auto error = errorReply(reply.body))
        throw APIError::serverError(*error);
    // Stays empty when the address or the fetch fails; convertSeries then uses the series' own
    // category name or the fallback.
    CategoryMap categories;
    if (auto categoriesURL = parseUrl(requestURLText(username, password, serverURL,
                                                     QStringLiteral("&action=get_series_categories"))))
        categories = co_await fetchCategories(net, *categoriesURL);
    // Moving the body leaves no second reference in this frame, so its memory can go while it is
    // read.
    auto job = [body = std::move(reply.body), categories]() mutable {
        return seriesFromBody(std::move(body), categories);
    };
    QList<Series> series = co_await runInBackground(std::move(job));
    qCDebug(lcXtream).noquote() << "📊 Series:" << series.size();
    co_return series;
}

// Loads the seasons of one series. An error reported inside the reply is thrown from the
// background job, before any season is converted.
QCoro::Task<QList<Season>> XtreamAPI::fetchSeriesInfo(qint64 seriesId, QString username, QString password,
                                                      QString serverURL) const
{
    NetworkManager *net = network();
    const QUrl url = requestURL(username, password, serverURL,
                                QStringLiteral("&action=get_series_info&series_id=") + QString::number(seriesId));
    const HttpReply reply = co_await net->get(url);
    // Episode addresses need the encoded credentials, while the request above was made from the
    // raw ones.
    const EncodedAccount account = encodedAccount(username, password, serverURL);
    auto job = [body = reply.body, account]() {
        const SeriesInfoResponse response = decodeSeriesInfo(body);
        if (response.error)
            throw APIError::serverError(*response.error);
        return convertSeasons(response, account);
    };
    co_return co_await runInBackground(std::move(job));
}

// Fetches optional extras for a movie, so a bad id, an invalid address, a failed request and an
// undecodable reply all give nothing instead of an exception.
QCoro::Task<std::optional<VodEnrichment>> XtreamAPI::fetchVodInfo(QString vodId, QString username, QString password,
                                                                  QString serverURL) const
{
    // The id is read as a number and written out again below, so no other text can enter the
    // query: "+7" is sent as 7, and "7&x" ends the call here.
    const auto id = wholeInteger(vodId);
    if (!id)
        co_return std::nullopt;
    auto url = parseUrl(requestURLText(username, password, serverURL,
                                       QStringLiteral("&action=get_vod_info&vod_id=") + QString::number(*id)));
    if (!url)
        co_return std::nullopt;
    NetworkManager *net = network();
    HttpReply reply;
    try {
        reply = co_await net->get(*url);
    } catch (const Error &e) {
        qCDebug(lcXtream).noquote() << "❌ Movie info failed:" << e.description();
        co_return std::nullopt;
    }
    const QByteArray &body = reply.body;
    // A quick test for a reply that is no JSON object or array, such as an HTML page. It looks at
    // the very first byte, so leading blanks also count as no answer.
    if (body.isEmpty() || (body[0] != '{' && body[0] != '['))
        co_return std::nullopt;
    VodInfoResponse response;
    try {
        response = decodeVodInfo(body);
    } catch (const DecodingError &) {
        co_return std::nullopt;
    }
    VodEnrichment enrichment;
    if (response.info)
        enrichment.genres = parseGenres(response.info->genre);
    // In order of preference: the info record before the movie data, and within each the plot
    // before the description.
    const std::optional<QString> candidates[] = {
        response.info ? response.info->plot : std::nullopt,
        response.info ? response.info->description : std::nullopt,
        response.movieData ? response.movieData->plot : std::nullopt,
        response.movieData ? response.movieData->description : std::nullopt,
    };
    for (const auto &c : candidates) {
        // An empty text does not end the search, so a blank plot still lets a later description
        // through. If all four are empty, the description stays empty and the result is still
        // returned.
        if (c && !c->isEmpty()) {
            enrichment.description = *c;
            break;
        }
    }
    co_return enrichment;
}

} // namespace kalvane
