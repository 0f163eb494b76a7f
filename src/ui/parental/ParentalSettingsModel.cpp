/*
 * Turns the state of ParentalControlManager into the layout, texts and tones of the settings
 * screen, and keeps track of the open pad and picker. The state getters ask the manager on every
 * call, and its changed signal is passed on as stateChanged so that bindings read them again.
 * Methods such as setUpPin() only record which pad to open; the outcome comes back through
 * padSucceeded() or padCancelled().
 */
#include "ui/parental/ParentalSettingsModel.h"

#include "app/LanguageManager.h"
#include "parental/ParentalControlManager.h"
#include "ui/parental/PinPadModel.h"

namespace kalvane {

namespace {

// Just these two characters count, whereas QString::trimmed() would also strip line breaks and
// other white space.
bool isBlankForField(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimSpacesAndTabs(const QString &text)
{
    // The two ends move towards each other and the second loop stops at start, so blank text gives
    // an empty string. For a tab, a space, "kids" and a space, start is 2, end is 6 and four
    // characters remain.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankForField(text.at(start)))
        ++start;
    while (end > start && isBlankForField(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

ParentalSettingsModel::ParentalSettingsModel(QObject *parent) : QObject(parent)
{
    // One restartable timer: a newer message is never cleared by an older one's time.
    m_statusTimer.setSingleShot(true);
    // Default time in milliseconds, which setStatusDurationMs() can replace.
    m_statusTimer.setInterval(3000);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        if (m_statusMessage.isEmpty())
            return;
        m_statusMessage.clear();
        emit statusMessageChanged();
    });
}

void ParentalSettingsModel::setParental(ParentalControlManager *parental)
{
    if (m_parental == parental)
        return;
    if (m_parental)
        disconnect(m_parental, nullptr, this, nullptr);
    m_parental = parental;
    if (m_parental)
        connect(m_parental, &ParentalControl::changed, this, &ParentalSettingsModel::stateChanged);
    emit parentalChanged();
    // Everything derived from the manager may differ now, even though the new one has not
    // signalled a change.
    emit stateChanged();
}

ParentalSettingsModel::Layout ParentalSettingsModel::layout() const
{
    // The layout goes by whether a PIN is set, while statusLine() and statusTone() go by
    // isEnabled(). The two can differ, so neither should be derived from the other.
    if (!m_parental || !m_parental->isPINSet())
        return Layout::SetupCard;
    return m_parental->isUnlocked() ? Layout::Unlocked : Layout::Locked;
}

QString ParentalSettingsModel::statusLine() const
{
    if (!m_parental || !m_parental->isEnabled())
        return L(QStringLiteral("parental.ui.not_configured"));
    return m_parental->isUnlocked() ? L(QStringLiteral("parental.ui.active_unlocked")) : L(QStringLiteral("parental.ui.active_locked"));
}

ParentalSettingsModel::StatusTone ParentalSettingsModel::statusTone() const
{
    if (!m_parental || !m_parental->isEnabled())
        return StatusTone::Gray;
    return m_parental->isUnlocked() ? StatusTone::Green : StatusTone::Orange;
}

bool ParentalSettingsModel::showsLockNow() const
{
    return m_parental && m_parental->isEnabled() && m_parental->isUnlocked();
}

QString ParentalSettingsModel::blockedSummary() const
{
    if (!m_parental)
        return {};
    return LanguageManager::shared()->format(QStringLiteral("parental.ui.blocked_summary"), {m_parental->blockedLiveCount(), m_parental->blockedVODCount()});
}

QString ParentalSettingsModel::filteringSubtitle() const
{
    const bool on = m_parental && m_parental->isEnabled();
    return L(on ? QStringLiteral("parental.ui.filtering_on") : QStringLiteral("parental.ui.filtering_off"));
}

QString ParentalSettingsModel::autoLockSubtitle() const
{
    // The 15 is used only while there is no manager. A setting of 0 means no automatic lock and
    // gets its own text instead of "0 minutes".
    const int minutes = m_parental ? m_parental->autoLockMinutes() : 15;
    if (minutes == 0)
        return L(QStringLiteral("parental.ui.never_unlocked"));
    return LanguageManager::shared()->format(QStringLiteral("parental.ui.lock_after"), {minutes});
}

QString ParentalSettingsModel::builtInNote() const
{
    const int count = m_parental ? m_parental->defaultAdultKeywordCount() : 0;
    return LanguageManager::shared()->format(QStringLiteral("parental.ui.builtin_keywords"), {count});
}

QString ParentalSettingsModel::liveCountText() const
{
    return LanguageManager::shared()->format(QStringLiteral("parental.ui.n_blocked"), {m_parental ? m_parental->blockedLiveCount() : 0});
}

QString ParentalSettingsModel::vodCountText() const
{
    return LanguageManager::shared()->format(QStringLiteral("parental.ui.n_blocked"), {m_parental ? m_parental->blockedVODCount() : 0});
}

bool ParentalSettingsModel::secretServiceUnavailable() const
{
    return m_parental && m_parental->secretServiceUnavailable();
}

void ParentalSettingsModel::setNewKeyword(const QString &text)
{
    // Stops a text field bound in both directions from echoing the same value back and forth.
    if (m_newKeyword == text)
        return;
    m_newKeyword = text;
    emit newKeywordChanged();
}

bool ParentalSettingsModel::canAddKeyword() const
{
    return !trimSpacesAndTabs(m_newKeyword).isEmpty();
}

void ParentalSettingsModel::addKeyword()
{
    // Only the ends are trimmed, so " late night " is added as "late night" with its inner space.
    const QString trimmed = trimSpacesAndTabs(m_newKeyword);
    if (trimmed.isEmpty())
        return;
    if (m_parental)
        m_parental->addKeyword(trimmed);
    // Going through the setter emits newKeywordChanged, which also updates canAddKeyword.
    setNewKeyword(QString());
}

void ParentalSettingsModel::removeKeyword(const QString &keyword)
{
    if (m_parental)
        m_parental->removeKeyword(keyword);
}

void ParentalSettingsModel::lockNow()
{
    if (m_parental)
        m_parental->lock();
}

// A pad that is already open is simply replaced, since there is a single m_openPad.
void ParentalSettingsModel::openPadFor(int mode)
{
    m_openPad = mode;
    emit sheetsChanged();
}

void ParentalSettingsModel::setUpPin()
{
    openPadFor(int(PinPadModel::Mode::Setup));
}

void ParentalSettingsModel::unlockSettings()
{
    // Set before the pad opens, because sheetsChanged also announces pendingAction.
    m_pending = PendingAction::OpenSettings;
    openPadFor(int(PinPadModel::Mode::Verify));
}

void ParentalSettingsModel::changePin()
{
    openPadFor(int(PinPadModel::Mode::Change));
}

void ParentalSettingsModel::removePin()
{
    openPadFor(int(PinPadModel::Mode::Remove));
}

void ParentalSettingsModel::padSucceeded()
{
    // Read before m_openPad is reset, as the switch needs it. The check that follows makes a
    // success reported with no pad open do nothing.
    const auto mode = PinPadModel::Mode(m_openPad);
    if (m_openPad == noPad)
        return;
    m_openPad = noPad;
    switch (mode) {
    case PinPadModel::Mode::Setup:
        showStatus(L(QStringLiteral("parental.ui.pin_set")));
        break;
    case PinPadModel::Mode::Change:
        showStatus(L(QStringLiteral("parental.ui.pin_changed")));
        break;
    case PinPadModel::Mode::Remove:
        showStatus(L(QStringLiteral("parental.ui.removed")));
        break;
    case PinPadModel::Mode::Verify: {
        // Taken and cleared first, so that a later verification does not inherit it. OpenSettings
        // needs no further pad, since layout() follows the manager's unlocked state.
        const PendingAction pending = m_pending;
        m_pending = PendingAction::None;
        if (pending == PendingAction::ChangePIN)
            m_openPad = int(PinPadModel::Mode::Change);
        else if (pending == PendingAction::RemovePIN)
            m_openPad = int(PinPadModel::Mode::Remove);
        break;
    }
    }
    // Emitted once, after the final value of m_openPad is known, so bindings do not see the
    // interim noPad.
    emit sheetsChanged();
}

void ParentalSettingsModel::padCancelled()
{
    m_openPad = noPad;
    // Dropping the action here keeps an abandoned verification from affecting the next one.
    m_pending = PendingAction::None;
    emit sheetsChanged();
}

void ParentalSettingsModel::setShowCategoryPicker(bool show)
{
    if (m_showPicker == show)
        return;
    m_showPicker = show;
    emit sheetsChanged();
}

void ParentalSettingsModel::manageCategories(int type)
{
    // Anything but 1 selects live. The type is stored before the signal, so the picker opens on
    // the right catalogue.
    m_pickerType = type == 1 ? 1 : 0;
    m_showPicker = true;
    emit sheetsChanged();
}

void ParentalSettingsModel::showStatus(const QString &text)
{
    m_statusMessage = text;
    // Starting a running timer restarts it: with 3 s, messages at 0 s and 2 s leave the second one
    // on show until 5 s.
    m_statusTimer.start();
    emit statusMessageChanged();
}

} // namespace kalvane
