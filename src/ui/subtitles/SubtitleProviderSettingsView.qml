import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Kalvane

// The subtitle-service account: log in, see the quota, refresh, log out.
Item {
    id: view
    property var auth: SubtitleAuth
    function tr(key) { return Lang.revision, Lang.localized(key) }
    implicitWidth: 460
    implicitHeight: column.implicitHeight + 32
    readonly property color cardFill: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.04)

    SubtitleAccountModel { id: account }

    // A login or logout from the keyboard hides the form or the account that
    // had it: the keyboard goes on to the first control of what shows next
    // instead of to nothing.
    property int keyboardReason: -1
    function keepKeyboard(item) {
        // A text field has the keyboard only from the keyboard.
        const keys = item.visualFocus === undefined || item.visualFocus
        keyboardReason = item.activeFocus ? (keys ? Qt.TabFocusReason : Qt.OtherFocusReason) : -1
    }
    Connections {
        target: view.auth
        function onIsLoggedInChanged() {
            const reason = view.keyboardReason
            view.keyboardReason = -1
            if (reason < 0)
                return
            Qt.callLater(() => (view.auth.isLoggedIn ? refreshButton : usernameField).forceActiveFocus(reason))
        }
    }

    component Card: Rectangle {
        default property alias content: inner.data
        property real pad: 14
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 2 * pad
        color: view.cardFill
        ColumnLayout { id: inner; x: parent.pad; y: parent.pad; width: parent.width - 2 * parent.pad }
    }
    component Feature: Row {
        property string symbol
        property color tint
        property string label
        spacing: 4
        TintedIcon { symbol: parent.symbol; size: 10; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
        Text { text: parent.label; color: Theme.textSecondary; font.pixelSize: 10 }
    }

    ColumnLayout {
        id: column
        x: 16; y: 16
        width: view.width - 32
        spacing: 0

        Card {
            radius: 12
            RowLayout {
                spacing: 12
                TintedIcon { symbol: "captions.bubble.fill"; size: 22; color: ScreenPalette.blue }
                Column {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { text: "OpenSubtitles"; color: Theme.text; font.bold: true; font.pixelSize: 14 }
                    Text { text: view.tr("subtitle.service.kind"); color: Theme.textSecondary; font.pixelSize: 11 }
                }
                Rectangle {
                    objectName: "statusBadge"
                    radius: 20
                    color: ScreenPalette.alpha(view.auth.isLoggedIn ? ScreenPalette.green : ScreenPalette.gray, 0.1)
                    implicitWidth: statusRow.implicitWidth + 20; implicitHeight: statusRow.implicitHeight + 10
                    Row {
                        id: statusRow
                        anchors.centerIn: parent; spacing: 5
                        Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter
                            color: view.auth.isLoggedIn ? ScreenPalette.green : ScreenPalette.gray }
                        Text {
                            objectName: "statusText"
                            text: view.auth.isLoggedIn ? view.tr("subtitle.service.connected") : view.tr("subtitle.service.disconnected")
                            color: view.auth.isLoggedIn ? ScreenPalette.green : Theme.textSecondary
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
        Item { Layout.preferredHeight: 16 }

        // Logged in: the account.
        ColumnLayout {
            objectName: "accountLayout"
            visible: view.auth.isLoggedIn
            Layout.fillWidth: true
            spacing: 12
            Card {
                radius: 12
                RowLayout {
                    Layout.fillWidth: true
                    TintedIcon { symbol: "person.circle.fill"; size: 16; color: Theme.text }
                    Text {
                        objectName: "accountName"
                        Layout.fillWidth: true
                        text: view.auth.username; textFormat: Text.PlainText
                        color: Theme.text; font.pixelSize: 14; font.weight: Font.Medium
                    }
                    Rectangle {
                        objectName: "vipBadge"
                        visible: view.auth.isVIP
                        radius: 6; color: ScreenPalette.orange
                        implicitWidth: vip.implicitWidth + 16; implicitHeight: vip.implicitHeight + 6
                        Text { id: vip; anchors.centerIn: parent; text: "VIP"; color: "white"; font.bold: true; font.pixelSize: 10 }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }
                RowLayout {
                    Layout.fillWidth: true
                    Column {
                        Layout.fillWidth: true
                        spacing: 3
                        Text { text: view.tr("subtitle.service.remaining_today"); color: Theme.textSecondary; font.pixelSize: 11 }
                        Text {
                            objectName: "remainingNumber"
                            text: account.remainingText
                            textFormat: Text.PlainText
                            color: account.remainingColor
                            font.pixelSize: 22; font.bold: true
                        }
                    }
                    Item {
                        id: ring
                        objectName: "quotaRing"
                        width: 44; height: 44
                        property real progress: account.quotaProgress
                        Behavior on progress { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                        Shape {
                            anchors.fill: parent
                            layer.enabled: true; layer.samples: 4
                            ShapePath {
                                strokeColor: ScreenPalette.alpha(ScreenPalette.gray, 0.2)
                                strokeWidth: 5; fillColor: "transparent"; capStyle: ShapePath.FlatCap
                                PathAngleArc { centerX: 22; centerY: 22; radiusX: 19.5; radiusY: 19.5; startAngle: 0; sweepAngle: 360 }
                            }
                            ShapePath {
                                strokeColor: account.remainingColor
                                strokeWidth: 5; fillColor: "transparent"; capStyle: ShapePath.RoundCap
                                PathAngleArc {
                                    centerX: 22; centerY: 22; radiusX: 19.5; radiusY: 19.5
                                    startAngle: -90; sweepAngle: 360 * Math.max(0, ring.progress)
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "limitWarning"
                    visible: account.limitReached
                    Layout.fillWidth: true
                    implicitHeight: warn.implicitHeight + 16
                    radius: 8; color: ScreenPalette.alpha(ScreenPalette.orange, 0.1)
                    Row {
                        id: warn
                        x: 8; anchors.verticalCenter: parent.verticalCenter; spacing: 6
                        TintedIcon { symbol: "exclamationmark.triangle.fill"; size: 11; color: ScreenPalette.orange }
                        Text { text: view.tr("subtitle.service.limit_reached"); color: Theme.textSecondary; font.pixelSize: 11 }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                ServicePillButton {
                    id: refreshButton
                    objectName: "refreshButton"
                    Layout.fillWidth: true
                    solid: false
                    enabled: !view.auth.isLoading
                    text: view.tr("subtitle.service.refresh"); symbol: "arrow.clockwise"
                    onClicked: view.auth.refreshUserInfo()
                }
                ServicePillButton {
                    objectName: "logoutButton"
                    Layout.fillWidth: true
                    solid: false
                    tint: ScreenPalette.red
                    text: view.tr("subtitle.service.logout"); symbol: "arrow.right.square"
                    onClicked: logoutConfirm.open()
                }
            }
            Dialog {
                id: logoutConfirm
                objectName: "logoutConfirm"
                title: view.tr("subtitle.service.logout_title")
                anchors.centerIn: Overlay.overlay
                modal: true
                // Opens with the keyboard on Cancel; Escape closes it, and the
                // Logout button that opened it has the keyboard back.
                focus: true
                onOpened: logoutCancel.forceActiveFocus(Qt.TabFocusReason)
                FocusReturn { popup: logoutConfirm }
                footer: DialogButtonBox {
                    Button { id: logoutConfirmButton; objectName: "logoutConfirmButton"; text: view.tr("subtitle.service.logout")
                        DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                        onClicked: { view.keepKeyboard(logoutConfirmButton); view.auth.logout(); logoutConfirm.close() } }
                    Button { id: logoutCancel; objectName: "logoutCancelButton"; text: view.tr("general.cancel")
                        DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                        onClicked: logoutConfirm.close() }
                }
            }
        }

        // Without a service key in the build: only that, no login form.
        Card {
            objectName: "notConfigured"
            visible: !view.auth.isConfigured && !view.auth.isLoggedIn
            radius: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TintedIcon { symbol: "exclamationmark.triangle.fill"; size: 14; color: ScreenPalette.orange }
                Text {
                    Layout.fillWidth: true; wrapMode: Text.Wrap
                    text: view.tr("subtitle.service.not_configured")
                    color: Theme.text; font.pixelSize: 12
                }
            }
        }

        // Logged out: the login form.
        ColumnLayout {
            objectName: "loginLayout"
            visible: !view.auth.isLoggedIn && view.auth.isConfigured
            Layout.fillWidth: true
            spacing: 12
            Card {
                radius: 12
                Text { text: view.tr("subtitle.service.username"); color: Theme.textSecondary; font.pixelSize: 11 }
                SheetTextField {
                    id: usernameField
                    objectName: "usernameField"
                    Layout.fillWidth: true
                    placeholderText: view.tr("subtitle.service.username_placeholder")
                    text: account.username
                    onTextEdited: account.username = text
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                }
                Text { text: view.tr("subtitle.service.password"); color: Theme.textSecondary; font.pixelSize: 11 }
                RowLayout {
                    Layout.fillWidth: true
                    SheetTextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        placeholderText: view.tr("subtitle.service.password_placeholder")
                        echoMode: account.showPassword ? TextInput.Normal : TextInput.Password
                        text: account.password
                        onTextEdited: account.password = text
                        // Return in the password logs in, as the button does.
                        onAccepted: if (loginButton.enabled) { view.keepKeyboard(passwordField); account.login() }
                    }
                    ToolButton {
                        objectName: "eyeButton"
                        FocusRing {}
                        icon.source: Icons.url(account.showPassword ? "eye.slash" : "eye")
                        icon.color: Theme.textSecondary
                        onClicked: account.showPassword = !account.showPassword
                    }
                }
                Rectangle {
                    objectName: "loginError"
                    visible: view.auth.errorMessage.length > 0
                    Layout.fillWidth: true
                    implicitHeight: err.implicitHeight + 16
                    radius: 8; color: ScreenPalette.alpha(ScreenPalette.red, 0.08)
                    Row {
                        id: err
                        x: 8; anchors.verticalCenter: parent.verticalCenter; spacing: 6
                        TintedIcon { symbol: "xmark.circle.fill"; size: 11; color: ScreenPalette.red }
                        Text { text: view.auth.errorMessage; textFormat: Text.PlainText; color: ScreenPalette.red; font.pixelSize: 11 }
                    }
                }
                Text {
                    objectName: "sessionNotKept"
                    visible: !view.auth.secretStoreAvailable
                    Layout.fillWidth: true; wrapMode: Text.Wrap
                    text: view.tr("subtitle.service.no_secret_store")
                    color: ScreenPalette.orange; font.pixelSize: 11
                }
                ServicePillButton {
                    id: loginButton
                    objectName: "loginButton"
                    Layout.fillWidth: true
                    enabled: account.canLogin && view.auth.isConfigured
                    text: view.auth.isLoading ? view.tr("subtitle.service.logging_in") : view.tr("subtitle.service.login")
                    symbol: "arrow.right.circle.fill"
                    busy: view.auth.isLoading
                    semibold: true
                    radius: 10; padY: 10
                    onClicked: { view.keepKeyboard(loginButton); account.login() }
                }
            }
            Row {
                spacing: 4
                Text { text: view.tr("subtitle.service.no_account"); color: Theme.textSecondary; font.pixelSize: 11 }
                KeyButton {
                    objectName: "registerLink"
                    color: "transparent"
                    radius: 3
                    implicitWidth: registerText.implicitWidth
                    implicitHeight: registerText.implicitHeight
                    onClicked: Qt.openUrlExternally(view.auth.signUpUrl)
                    Text {
                        id: registerText
                        text: view.tr("subtitle.service.register"); color: ScreenPalette.blue; font.pixelSize: 11
                    }
                    TapHandler { onTapped: parent.clicked() }
                }
            }
        }
        Item { Layout.preferredHeight: 12 }
        Rectangle {
            objectName: "featureStrip"
            visible: view.auth.isConfigured || view.auth.isLoggedIn
            Layout.fillWidth: true
            implicitHeight: features.implicitHeight + 20
            radius: 10; color: view.cardFill
            Row {
                id: features
                x: 12; anchors.verticalCenter: parent.verticalCenter; spacing: 16
                Feature { symbol: "arrow.down.circle"; tint: ScreenPalette.blue; label: view.tr("subtitle.service.feature_free") }
                Feature { symbol: "crown.fill"; tint: ScreenPalette.orange; label: view.tr("subtitle.service.feature_vip") }
                Feature { symbol: "globe"; tint: ScreenPalette.blue; label: view.tr("subtitle.service.feature_languages") }
            }
        }
    }
}
