import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The start screen: header, the saved servers (or the connecting view or the
// empty state), the status footer, and the sheets and alerts of the screen.
Rectangle {
    id: screen
    objectName: "serverSelectionView"
    color: Theme.background

    ServerSelectionModel {
        id: vm
        objectName: "serverSelectionModel"
    }
    Component.onCompleted: vm.appeared()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Header block ----
        RowLayout {
            id: headerRow
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 30
            Layout.bottomMargin: 15
            spacing: 12

            Item {
                Layout.preferredWidth: 54
                Layout.preferredHeight: 54
                // A plain textured quad, as on the splash: an effect would
                // cost the screen's first frame an offscreen pass.
                TintedSymbol {
                    objectName: "startLogo"
                    anchors.fill: parent
                    symbol: "tv.and.mediabox.fill"
                    color: "#5AB0FF"
                    bottomColor: ScreenPalette.blue
                }
            }

            Column {
                spacing: 4
                Text {
                    objectName: "startTitle"
                    text: Lang.revision, Lang.localized("app.name")
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 26
                    font.bold: true
                }
                Text {
                    text: Lang.revision, Lang.localized("app.subtitle")
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 13
                }
            }

            AbstractButton {
                id: backButton
                objectName: "backButton"
                visible: opacity > 0
                opacity: vm.hasConnectedServer ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                Layout.leftMargin: 8
                implicitWidth: backRow.implicitWidth + 24
                implicitHeight: backRow.implicitHeight + 16
                onClicked: vm.goBack()
                FocusRing { radius: 13 }
                background: Rectangle { radius: 10; color: ScreenPalette.alpha(ScreenPalette.blue, backButton.hovered ? 0.75 : 0.6) }
                hoverEnabled: true
                contentItem: Item {
                    Row {
                        id: backRow
                        anchors.centerIn: parent
                        spacing: 6
                        TintedIcon { symbol: "chevron.left"; size: 13; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            Text {
                                text: Lang.revision, Lang.localized("general.back")
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                            Text {
                                visible: vm.nowPlayingText.length > 0
                                text: vm.nowPlayingText
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.7)
                                font.pixelSize: 11
                                elide: Text.ElideRight
                                width: Math.min(implicitWidth, 180)
                            }
                        }
                    }
                }
            }

            Item { Layout.fillWidth: true }

            // Test badge
            Rectangle {
                objectName: "testBadge"
                visible: vm.testBadge.length > 0
                readonly property color tint: vm.testBadge === "testing" ? ScreenPalette.blue : ScreenPalette.green
                implicitWidth: badgeRow.implicitWidth + 24
                implicitHeight: badgeRow.implicitHeight + 12
                radius: 8
                color: ScreenPalette.alpha(tint, 0.1)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 7
                    BusyIndicator {
                        visible: vm.testBadge === "testing"
                        running: visible
                        width: 16; height: 16
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TintedIcon {
                        visible: vm.testBadge === "result"
                        symbol: "checkmark.circle.fill"
                        size: 14
                        color: parent.parent.tint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: vm.testBadgeText
                        textFormat: Text.PlainText
                        color: parent.parent.tint
                        font.pixelSize: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            Row {
                spacing: 8
                HeaderPill {
                    objectName: "guideButton"
                    symbol: "questionmark.circle.fill"
                    label: Lang.revision, Lang.localized("guide.button.show")
                    tint: ScreenPalette.purple
                    fillOpacity: 0.7
                    sidePadding: 14
                    onClicked: vm.showWelcomeGuide = true
                }
                HeaderPill {
                    objectName: "settingsButton"
                    symbol: "gearshape.fill"
                    label: Lang.revision, Lang.localized("nav.settings")
                    tint: ScreenPalette.gray
                    fillOpacity: Theme.dark ? 0.4 : 0.75
                    onClicked: vm.showSettings = true
                }
                HeaderPill {
                    objectName: "addServerButton"
                    symbol: "plus.circle.fill"
                    label: Lang.revision, Lang.localized("server.add")
                    tint: ScreenPalette.blue
                    sidePadding: 20
                    onClicked: vm.showingAddServer = true
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            implicitHeight: 1
            color: ScreenPalette.hairline(Theme.dark, 0.1)
        }

        // Expiry banner
        Rectangle {
            objectName: "expiryBanner"
            Layout.fillWidth: true
            Layout.topMargin: 15
            visible: vm.bannerKind.length > 0
            readonly property color tint: vm.bannerKind === "expired" ? ScreenPalette.red : ScreenPalette.orange
            implicitHeight: bannerRow.implicitHeight + 12
            color: ScreenPalette.alpha(tint, 0.08)
            Row {
                id: bannerRow
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TintedIcon {
                    symbol: vm.bannerKind === "expired" ? "xmark.circle.fill" : "exclamationmark.triangle.fill"
                    size: 14
                    color: parent.parent.tint
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "expiryBannerText"
                    text: vm.bannerText
                    textFormat: Text.PlainText
                    color: parent.parent.tint
                    font.pixelSize: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        // Passwords cannot be kept on this desktop: say so before anyone types one.
        SheetBanner {
            objectName: "secretStoreBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 10
            text: ServerManager.secretStoreError
            tone: "warning"
        }

        // A stored list longer than the app loads: the rest stays saved.
        SheetBanner {
            objectName: "unloadedServersBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 10
            text: Lang.revision, ServerManager.unloadedServersNotice
            tone: "warning"
        }

        // ---- Content ----
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Connecting
            ColumnLayout {
                objectName: "connectingView"
                anchors.fill: parent
                visible: vm.contentState === "connecting"
                spacing: 20
                Item { Layout.fillHeight: true }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    scale: 1.5
                }
                Text {
                    objectName: "connectingHeadline"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: parent.width - 80
                    text: vm.connectingHeadline
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: -15
                    visible: vm.isAutoConnecting
                    text: Lang.revision, Lang.localized("server.connecting_last")
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                }
                Item { Layout.fillHeight: true }
            }

            // Empty state
            Flickable {
                objectName: "emptyStateView"
                anchors.fill: parent
                visible: vm.contentState === "empty"
                contentHeight: Math.max(height, emptyColumn.implicitHeight)
                clip: true
                ColumnLayout {
                    id: emptyColumn
                    width: parent.width
                    height: Math.max(parent.height, implicitHeight)
                    spacing: 26
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }
                    TintedIcon {
                        Layout.alignment: Qt.AlignHCenter
                        symbol: "server.rack"
                        size: 96
                        color: ScreenPalette.alpha(ScreenPalette.blue, 0.35)
                    }
                    Column {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: Math.min(520, parent.width - 80)
                        spacing: 10
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Lang.revision, Lang.localized("server.no_servers")
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 22
                            font.bold: true
                        }
                        Text {
                            width: Math.min(implicitWidth, 520)
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Lang.revision, Lang.localized("server.no_servers_sub")
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font.pixelSize: 14
                        }
                    }
                    AbstractButton {
                        objectName: "guideLink"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: linkRow.implicitWidth
                        implicitHeight: linkRow.implicitHeight
                        onClicked: vm.showWelcomeGuide = true
                        FocusRing { inset: -4; radius: 6 }
                        contentItem: Row {
                            id: linkRow
                            spacing: 6
                            TintedIcon { symbol: "questionmark.circle"; size: 15; color: ScreenPalette.purple; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: Lang.revision, Lang.localized("guide.setup.link")
                                textFormat: Text.PlainText
                                color: ScreenPalette.purple
                                font.pixelSize: 13
                                font.underline: parent.parent.hovered
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        hoverEnabled: true
                    }
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }
                    AbstractButton {
                        id: addFirst
                        objectName: "addFirstButton"
                        Layout.alignment: Qt.AlignHCenter
                        hoverEnabled: true
                        implicitWidth: addFirstRow.implicitWidth + 80
                        implicitHeight: addFirstRow.implicitHeight + 30
                        onClicked: vm.showingAddServer = true
                        FocusRing { radius: 15 }
                        background: Rectangle { radius: 12; color: addFirst.hovered ? Qt.lighter(ScreenPalette.blue, 1.1) : ScreenPalette.blue }
                        contentItem: Item {
                            Row {
                                id: addFirstRow
                                anchors.centerIn: parent
                                spacing: 8
                                TintedIcon { symbol: "plus.circle.fill"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: Lang.revision, Lang.localized("server.add_first")
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.pixelSize: 15
                                    font.bold: true
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                    DiagnosticsPanel {
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.topMargin: 24
                        Layout.bottomMargin: 20
                        vm: vm
                    }
                }
            }

            ServerListSection {
                objectName: "serverListSection"
                anchors.fill: parent
                visible: vm.contentState === "list"
                vm: vm
            }
        }

        // ---- Status footer ----
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ScreenPalette.hairline(Theme.dark, 0.1)
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(18, footerText.implicitHeight) + 30
            Text {
                id: footerText
                objectName: "statusFooter"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                text: vm.statusMessage
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 12
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }

    // ---- Sheets ----
    ServerSheet {
        objectName: "settingsSheet"
        shown: vm.showSettings
        closeOnOutside: true
        onDismissed: vm.showSettings = false
        sheetWidth: 720
        sheetHeight: 760
        sheet: Component {
            SettingsView {
                onCloseRequested: vm.showSettings = false
                onResetDone: settingsResetAlert.inform(Lang.localized("settings.reset_title"),
                                                       Lang.localized("settings.reset_message"))
            }
        }
    }
    // Confirms a settings reset once the sheet has closed.
    SettingsAlert { id: settingsResetAlert; objectName: "settingsResetAlert" }
    ServerSheet {
        objectName: "welcomeGuideSheet"
        shown: vm.showWelcomeGuide
        onDismissed: vm.showWelcomeGuide = false
        // Opened on its own at first start, it had nothing to hand the
        // keyboard back to: the first server's button takes it.
        onClosed: Qt.callLater(function () {
            const focused = screen.Window.activeFocusItem
            if (addFirst.visible && !(focused && focused.activeFocusOnTab))
                addFirst.forceActiveFocus(Qt.TabFocusReason)
        })
        sheetWidth: 480
        sheetHeight: 480
        sheet: Component { WelcomeGuideSheet { onDone: vm.showWelcomeGuide = false } }
    }
    ServerSheet {
        id: addSheet
        objectName: "addServerSheet"
        shown: vm.showingAddServer
        onDismissed: vm.showingAddServer = false
        sheetWidth: 500
        sheetHeight: item && item.stalker ? 650 : 600
        sheet: Component { AddServerSheet { onDone: vm.showingAddServer = false } }
    }
    ServerSheet {
        objectName: "editServerSheet"
        shown: vm.serverToEdit.length > 0
        onDismissed: vm.closeEdit()
        sheetWidth: 500
        sheetHeight: 560
        sheet: Component { EditServerSheet { serverId: vm.serverToEdit; onDone: vm.closeEdit() } }
    }

    // ---- Alerts ----
    ServerAlert {
        objectName: "testAlert"
        shown: vm.showingTestAlert
        title: Lang.revision, Lang.localized("alert.test_connection")
        message: vm.testResultMessage
        symbol: vm.testResultOk ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
        tint: vm.testResultOk ? ScreenPalette.green : ScreenPalette.orange
        cancelText: Lang.revision, Lang.localized("general.ok")
        onCancelled: vm.showingTestAlert = false
    }
    ServerAlert {
        objectName: "deleteAlert"
        shown: vm.showingDeleteAlert
        title: Lang.revision, Lang.localized("alert.delete_server")
        message: vm.deleteConfirmText
        symbol: "trash"
        tint: ScreenPalette.red
        cancelText: Lang.revision, Lang.localized("general.cancel")
        actionText: Lang.revision, Lang.localized("general.delete")
        destructive: true
        onCancelled: vm.cancelDelete()
        onAccepted: vm.confirmDelete()
    }
    ServerAlert {
        objectName: "connectAnywayAlert"
        shown: vm.showingConnectAnywayAlert
        title: Lang.revision, Lang.localized("alert.no_content")
        message: vm.connectAnywayText
        symbol: "exclamationmark.triangle.fill"
        tint: ScreenPalette.orange
        cancelText: Lang.revision, Lang.localized("general.cancel")
        actionText: Lang.revision, Lang.localized("alert.connect_anyway")
        onCancelled: vm.cancelConnectAnyway()
        onAccepted: vm.connectAnyway()
    }
}
