// Every screen of the QML module loads on the packages the install script
// installs, and the file dialog opens instead of failing on a missing import.
#include "support/UiHarness.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

class TestQmlModule : public QObject
{
    Q_OBJECT
private slots:
    void everyFileCompiles_data();
    void everyFileCompiles();
    void filePickerOpens();

private:
    UiHarness m_harness;
};

void TestQmlModule::everyFileCompiles_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(QStringLiteral(":/qt/qml/Kalvane"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int found = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(path)) << path;
        ++found;
    }
    QVERIFY2(found > 0, "no QML files in the module's resources");
}

void TestQmlModule::everyFileCompiles()
{
    QFETCH(QString, path);
    m_harness.createRoot();
    QQmlComponent component(&m_harness.engine(), QUrl(QStringLiteral("qrc") + path));
    QTRY_VERIFY(!component.isLoading());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
}

void TestQmlModule::filePickerOpens()
{
    // The add-server sheet's "Choose File…" with the dialog drawn by Qt Quick
    // (as on a desktop without a platform file dialog).
    QQuickWindow *window = m_harness.show(R"(
import QtQuick
import QtQuick.Window
import Kalvane
Window {
    width: 640; height: 720; visible: true
    AddServerSheet { anchors.fill: parent; Component.onCompleted: model.serverType = "m3u" }
}
)");
    QVERIFY(window);
    auto *dialog = UiHarness::find<QObject>(window, QStringLiteral("playlistFileDialog"));
    QVERIFY(dialog);
    // FileDialog.DontUseNativeDialog
    dialog->setProperty("options", 0x08);
    auto *button = UiHarness::find<QObject>(window, QStringLiteral("chooseFileButton"));
    QVERIFY(button);
    QMetaObject::invokeMethod(button, "clicked");
    QTRY_VERIFY(dialog->property("visible").toBool());
    auto *model = UiHarness::find<QObject>(window, QStringLiteral("addServerModel"));
    QVERIFY(model);
    QCOMPARE(model->property("errorMessage").toString(), QString());
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    delete window;
}

QTEST_MAIN(TestQmlModule)
#include "tst_qml_module.moc"
