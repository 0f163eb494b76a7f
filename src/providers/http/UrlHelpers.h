#pragma once

#include <QString>
#include <QUrl>

namespace kalvane {

// The one routine every logged URL goes through: credentials become "***".
QString redactUrl(const QUrl &url);
QString redactUrl(const QString &url);

} // namespace kalvane
