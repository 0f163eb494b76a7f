import QtQuick
import QtQuick.Controls
import Kalvane

// Below the server cards: the empty-filter notice and the diagnostics.
Column {
    id: footer
    property var vm
    spacing: 0

    Column {
        objectName: "noAvailableView"
        visible: footer.vm.noAvailableVisible
        width: parent.width
        topPadding: 40
        bottomPadding: 40
        spacing: 8
        TintedIcon { anchors.horizontalCenter: parent.horizontalCenter; symbol: "wifi.slash"; size: 28; color: ScreenPalette.hairline(Theme.dark, 0.3) }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.revision, Lang.localized("server.no_available")
            textFormat: Text.PlainText
            color: ScreenPalette.hairline(Theme.dark, 0.4)
            font.pixelSize: 12
        }
        AbstractButton {
            objectName: "showAllButton"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: showAll.implicitWidth + 16
            implicitHeight: showAll.implicitHeight + 8
            onClicked: footer.vm.showOnlyAvailable = false
            FocusRing {}
            contentItem: Text {
                id: showAll
                text: Lang.revision, Lang.localized("server.show_all")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: ScreenPalette.blue
                font.pixelSize: 12
            }
        }
    }

    DiagnosticsPanel {
        x: 24
        width: parent.width - 48
        vm: footer.vm
        bottomPadding: 20
    }
}
