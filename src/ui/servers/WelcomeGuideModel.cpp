/*
 * Walks a step counter through the guide's pages and derives icon, colour and texts from it.
 * back() and forward() move the counter within 0 to 2 and emit changed(), on which bindings read
 * the getters again. forward() on the last step leaves the counter alone and emits finished()
 * instead.
 */
#include "ui/servers/WelcomeGuideModel.h"

#include "app/LanguageManager.h"

namespace kalvane {

WelcomeGuideModel::WelcomeGuideModel(QObject *parent) : QObject(parent)
{
    // A language change alters no step, but the texts must be fetched again.
    connect(LanguageManager::shared(), &LanguageManager::revisionChanged, this, &WelcomeGuideModel::changed);
}

QString WelcomeGuideModel::icon() const
{
    static const char *icons[] = {"tv.and.mediabox.fill", "play.rectangle.fill", "sparkles"};
    return QString::fromLatin1(icons[m_step]);
}

QColor WelcomeGuideModel::stepColor(int step) const
{
    static const QColor colors[] = {QColor(0x0A, 0x84, 0xFF), QColor(0xBF, 0x5A, 0xF2), QColor(0xFF, 0x9F, 0x0A)};
    // Clamped because QML may pass any step: 5 gives the third colour, -1 the first.
    return colors[qBound(0, step, 2)];
}

QColor WelcomeGuideModel::color() const
{
    return stepColor(m_step);
}

QString WelcomeGuideModel::text(const char *field) const
{
    // Keys count from 1 while m_step counts from 0, so the first page's title is
    // "guide.step1.title".
    return LanguageManager::shared()->localized(QStringLiteral("guide.step%1.%2").arg(m_step + 1).arg(QLatin1String(field)));
}

QString WelcomeGuideModel::title() const { return text("title"); }
QString WelcomeGuideModel::subtitle() const { return text("subtitle"); }
QString WelcomeGuideModel::body() const { return text("body"); }

QString WelcomeGuideModel::forwardText() const
{
    return LanguageManager::shared()->localized(isLastStep() ? QStringLiteral("guide.button.start")
                                                             : QStringLiteral("guide.button.next"));
}

QString WelcomeGuideModel::forwardIcon() const
{
    return isLastStep() ? QStringLiteral("checkmark") : QStringLiteral("arrow.right");
}

void WelcomeGuideModel::back()
{
    if (m_step > 0) {
        --m_step;
        emit changed();
    }
}

void WelcomeGuideModel::forward()
{
    if (isLastStep()) {
        emit finished();
        return;
    }
    ++m_step;
    emit changed();
}

} // namespace kalvane
