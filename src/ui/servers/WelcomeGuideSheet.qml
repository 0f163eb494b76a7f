import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Three pages that introduce the app.
Item {
    id: sheet
    objectName: "welcomeGuide"
    signal done()
    readonly property alias model: guide
    focus: true

    // Arrows page, Return acts on the focused button or goes forward
    // (finishing on the last page); Escape closes through the sheet.
    Keys.onLeftPressed: event => { if (guide.canGoBack) guide.back() }
    Keys.onRightPressed: event => { if (!guide.isLastStep) guide.forward() }
    Keys.onReturnPressed: event => backButton.activeFocus ? guide.back() : guide.forward()
    Keys.onEnterPressed: event => backButton.activeFocus ? guide.back() : guide.forward()

    // The forward button is where Return goes: it shows the ring from the start.
    Component.onCompleted: forward.forceActiveFocus(Qt.TabFocusReason)

    WelcomeGuideModel {
        id: guide
        objectName: "welcomeGuideModel"
        onFinished: sheet.done()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 36
            Layout.preferredWidth: 84
            Layout.preferredHeight: 84
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: ScreenPalette.alpha(guide.color, 0.15)
                Behavior on color { ColorAnimation { duration: 300 } }
            }
            TintedSymbol {
                objectName: "guideStepIcon"
                anchors.centerIn: parent
                width: 38; height: 38
                symbol: guide.icon
                color: Qt.lighter(guide.color, 1.3)
                bottomColor: guide.color
            }
        }

        Column {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.maximumWidth: sheet.width - 64
            spacing: 6
            Text {
                objectName: "guideTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, sheet.width - 64)
                text: guide.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: 21
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: guide.subtitle
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }

        Text {
            objectName: "guideBody"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.topMargin: 24
            text: guide.body
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.25
            color: ScreenPalette.alpha(Theme.text, 0.85)
            font.pixelSize: 14
        }

        Item { Layout.fillHeight: true }

        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 24
            spacing: 8
            Repeater {
                model: guide.stepCount
                delegate: Rectangle {
                    required property int index
                    readonly property bool current: index === guide.currentStep
                    anchors.verticalCenter: parent.verticalCenter
                    width: current ? 8 : 6
                    height: width
                    radius: width / 2
                    color: current ? guide.stepColor(index) : ScreenPalette.alpha(Theme.textSecondary, 0.3)
                    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 32
            spacing: 12
            SheetButton {
                id: backButton
                objectName: "guideBack"
                visible: guide.canGoBack
                text: Lang.revision, Lang.localized("guide.button.back")
                tint: ScreenPalette.gray
                onClicked: guide.back()
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: forward
                objectName: "guideForward"
                hoverEnabled: true
                implicitWidth: forwardRow.implicitWidth + 56
                implicitHeight: forwardRow.implicitHeight + 20
                onClicked: guide.forward()
                FocusRing {}
                background: Rectangle {
                    radius: 10
                    color: forward.hovered ? Qt.lighter(guide.color, 1.1) : guide.color
                    Behavior on color { ColorAnimation { duration: 200 } }
                }
                contentItem: Item {
                    Row {
                        id: forwardRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            text: guide.forwardText
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 14
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TintedIcon { symbol: guide.forwardIcon; size: 13; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
    }
}
