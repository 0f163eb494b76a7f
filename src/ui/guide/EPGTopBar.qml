import QtQuick
import QtQuick.Controls
import Kalvane

// The guide's bar: Done, group and count, day navigation and Now.
Rectangle {
    id: bar
    objectName: "epgTopBar"
    property EPGScreenModel screen
    property bool showDone: false
    signal doneClicked()
    height: 52
    color: EPGTheme.surface

    component ArrowButton: KeyButton {
        id: arrow
        property string symbol
        width: 28; height: 28; radius: 6
        color: EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.08) : EPGTheme.controlBackgroundColor
        TintedIcon {
            anchors.centerIn: parent
            symbol: arrow.symbol
            size: 12
            color: EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.7) : EPGTheme.secondaryLabelColor
        }
        MouseArea { anchors.fill: parent; onClicked: arrow.clicked() }
    }

    Row {
        id: leading
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Item { width: 16; height: 1 }
        KeyButton {
            objectName: "epgDoneButton"
            visible: bar.showDone
            anchors.verticalCenter: parent.verticalCenter
            width: doneRow.implicitWidth + 28
            height: doneRow.implicitHeight + 16
            radius: 8
            color: EPGTheme.alpha(EPGTheme.blue, 0.12)
            Row {
                id: doneRow
                anchors.centerIn: parent
                spacing: 5
                TintedIcon { symbol: "chevron.left"; size: 13; color: EPGTheme.blue; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("epg.done")
                    color: EPGTheme.blue
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            onClicked: bar.doneClicked()
            MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
        }
        Item {
            visible: bar.showDone
            width: 25; height: 24
            anchors.verticalCenter: parent.verticalCenter
            Rectangle { anchors.centerIn: parent; width: 1; height: 24; color: EPGTheme.border }
        }
        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            TintedIcon { symbol: "calendar"; size: 14; color: EPGTheme.green; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "epgGroupTitle"
                textFormat: Text.PlainText
                text: bar.screen ? bar.screen.groupTitle : ""
                color: EPGTheme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "epgChannelCount"
                visible: bar.screen && bar.screen.channelCount >= 1
                textFormat: Text.PlainText
                text: bar.screen ? "(" + bar.screen.channelCount + ")" : ""
                color: EPGTheme.secondaryText
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            BusyIndicator {
                objectName: "epgBusy"
                visible: bar.screen && bar.screen.isBusy
                running: visible
                width: 22; height: 22
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Row {
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: 8
            leftPadding: 8
            ArrowButton {
                objectName: "epgPreviousDay"
                symbol: "chevron.left"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: bar.screen.shiftDay(-1)
            }
            KeyButton {
                id: dateButton
                objectName: "epgDateButton"
                anchors.verticalCenter: parent.verticalCenter
                width: dateRow.implicitWidth + 24
                height: dateRow.implicitHeight + 12
                radius: 8
                color: EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.08) : EPGTheme.controlBackgroundColor
                Row {
                    id: dateRow
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        objectName: "epgDateLabel"
                        width: Math.max(72, implicitWidth)
                        textFormat: Text.PlainText
                        text: bar.screen ? bar.screen.dateLabel : ""
                        color: EPGTheme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    TintedIcon { symbol: "calendar"; size: 11; color: EPGTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                }
                onClicked: bar.screen.showDatePicker = !bar.screen.showDatePicker
                MouseArea {
                    anchors.fill: parent
                    onClicked: dateButton.clicked()
                }
                DatePickerPopover {
                    y: dateButton.height + 6
                    x: (dateButton.width - width) / 2
                    screen: bar.screen
                }
            }
            ArrowButton {
                objectName: "epgNextDay"
                symbol: "chevron.right"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: bar.screen.shiftDay(1)
            }
        }
        KeyButton {
            objectName: "epgNowButton"
            anchors.verticalCenter: parent.verticalCenter
            width: nowRow.implicitWidth + 24
            height: nowRow.implicitHeight + 12
            radius: 8
            color: EPGTheme.alpha(EPGTheme.blue, 0.15)
            border.color: EPGTheme.alpha(EPGTheme.blue, 0.3)
            border.width: 1
            Row {
                id: nowRow
                anchors.centerIn: parent
                spacing: 5
                TintedIcon { symbol: "clock.fill"; size: 11; color: EPGTheme.blue; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("epg.now_button")
                    color: EPGTheme.blue
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
            onClicked: bar.screen.jumpToNow()
            MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: EPGTheme.border
    }
}
