import QtQuick
import QtQuick.Controls
import Kalvane

// The parental settings: set up the PIN, unlock, filters, keywords, blocked
// categories, auto-lock, and change or remove the PIN.
Rectangle {
    id: root
    property var parental: ParentalControlManager
    property var sourceManager: SourceManager
    readonly property ParentalSettingsModel model: screen

    color: "black"
    implicitWidth: 560
    implicitHeight: 720

    readonly property color orange: "#FF9F0A"
    readonly property color green: "#30D158"
    readonly property color blue: "#0A84FF"
    readonly property color red: "#FF453A"
    readonly property color purple: "#BF5AF2"
    readonly property color cyan: "#64D2FF"
    readonly property color yellow: "#FFD60A"
    readonly property color gray: "#8E8E93"

    ParentalSettingsModel {
        id: screen
        parental: root.parental
    }

    ScrollIntoView { flickable: scroller.contentItem }

    ScrollView {
        id: scroller
        objectName: "parentalScroller"
        anchors.fill: parent
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        contentWidth: availableWidth

        Column {
            id: blocks
            x: 20
            y: 20
            width: scroller.availableWidth - 40
            spacing: 24
            bottomPadding: 20

            // Status header
            Item {
                width: parent.width
                height: Math.max(headerTexts.implicitHeight, 32)
                TintedIcon {
                    id: headerIcon
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "lock.shield.fill"
                    size: 28
                    color: root.orange
                }
                Column {
                    id: headerTexts
                    anchors { left: headerIcon.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        text: (Lang.revision, Lang.localized("parental.ui.title"))
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 22
                        font.bold: true
                    }
                    Text {
                        objectName: "statusLine"
                        text: screen.statusLine
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: screen.statusTone === ParentalSettingsModel.Green ? root.green
                             : screen.statusTone === ParentalSettingsModel.Orange ? root.orange : root.gray
                    }
                }
                TintButton {
                    objectName: "lockNowButton"
                    visible: screen.showsLockNow
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    symbol: "lock.fill"
                    label: (Lang.revision, Lang.localized("parental.ui.lock_now"))
                    tint: root.orange
                    vPad: 6
                    cornerRadius: 6
                    onClicked: screen.lockNow()
                }
            }

            // The secret service could not be reached: nothing can be set up or unlocked.
            Rectangle {
                objectName: "secretServiceNotice"
                visible: screen.secretServiceUnavailable
                width: parent.width
                height: noticeText.implicitHeight + 20
                radius: 8
                color: Qt.rgba(1, 0.27, 0.23, 0.12)
                Text {
                    id: noticeText
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                    wrapMode: Text.Wrap
                    text: Lang.revision, Lang.localized("parental.secret_service_unavailable")
                    textFormat: Text.PlainText
                    color: root.red
                    font.pixelSize: 12
                }
            }

            // Setup card
            Rectangle {
                objectName: "setupCard"
                visible: screen.layout === ParentalSettingsModel.SetupCard
                width: parent.width
                height: setupColumn.implicitHeight + 32
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                border.width: 1
                border.color: Qt.rgba(0.04, 0.52, 1, 0.15)
                Column {
                    id: setupColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 16
                    Column {
                        width: parent.width
                        spacing: 8
                        topPadding: 20
                        bottomPadding: 20
                        TintedIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            symbol: "shield.lefthalf.filled"
                            size: 44
                            color: Qt.rgba(0.04, 0.52, 1, 0.5)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: (Lang.revision, Lang.localized("parental.ui.protect"))
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width - 40
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: (Lang.revision, Lang.localized("parental.ui.protect_desc"))
                            textFormat: Text.PlainText
                            color: root.gray
                            font.pixelSize: 15
                        }
                    }
                    TintButton {
                        objectName: "setUpPinButton"
                        width: parent.width
                        symbol: "lock.shield"
                        label: (Lang.revision, Lang.localized("parental.ui.set_up_pin"))
                        tint: "white"
                        fill: root.blue
                        symbolSize: 14
                        textSize: 14
                        vPad: 12
                        cornerRadius: 8
                        enabled: !screen.secretServiceUnavailable
                        onClicked: screen.setUpPin()
                    }
                }
            }

            // Lock banner
            Rectangle {
                objectName: "lockBanner"
                visible: screen.layout !== ParentalSettingsModel.SetupCard
                readonly property bool unlocked: screen.layout === ParentalSettingsModel.Unlocked
                readonly property color tone: unlocked ? root.green : root.orange
                width: parent.width
                height: bannerTexts.implicitHeight + 24
                radius: 8
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
                TintedIcon {
                    id: bannerIcon
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    symbol: parent.unlocked ? "lock.open.fill" : "lock.fill"
                    size: 14
                    color: parent.tone
                }
                Column {
                    id: bannerTexts
                    anchors { left: bannerIcon.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        text: parent.parent.unlocked ? (Lang.revision, Lang.localized("parental.ui.settings_unlocked")) : (Lang.revision, Lang.localized("parental.ui.settings_locked"))
                        textFormat: Text.PlainText
                        color: parent.parent.tone
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "blockedSummary"
                        visible: parent.parent.unlocked
                        text: screen.blockedSummary
                        textFormat: Text.PlainText
                        color: root.gray
                        font.pixelSize: 11
                    }
                }
            }

            // Unlock prompt
            Column {
                objectName: "unlockPrompt"
                visible: screen.layout === ParentalSettingsModel.Locked
                width: parent.width
                spacing: 12
                topPadding: 30
                bottomPadding: 30
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: (Lang.revision, Lang.localized("parental.ui.enter_pin_to_modify"))
                    textFormat: Text.PlainText
                    color: root.gray
                    font.pixelSize: 15
                }
                TintButton {
                    objectName: "unlockSettingsButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "lock.open"
                    label: (Lang.revision, Lang.localized("parental.ui.unlock_settings"))
                    tint: "white"
                    fill: root.blue
                    symbolSize: 13
                    textSize: 13
                    hPad: 20
                    vPad: 10
                    cornerRadius: 8
                    onClicked: screen.unlockSettings()
                }
            }

            // Unlocked layout: five cards
            Column {
                objectName: "unlockedCards"
                visible: screen.layout === ParentalSettingsModel.Unlocked
                width: parent.width
                spacing: 24

                SettingsCard {
                    icon: "eye.slash"
                    tint: root.purple
                    title: (Lang.revision, Lang.localized("parental.ui.content_filtering"))
                    SettingRow {
                        icon: "wand.and.stars"
                        title: (Lang.revision, Lang.localized("parental.ui.auto_detect"))
                        subtitle: (Lang.revision, Lang.localized("parental.ui.auto_detect_desc"))
                        ToggleSwitch {
                            objectName: "autoDetectSwitch"
                            checked: root.parental.autoDetectAdultContent
                            onToggled: root.parental.autoDetectAdultContent = checked
                            palette.highlight: root.purple
                        }
                    }
                    SettingRow {
                        objectName: "activeRow"
                        icon: "shield.checkered"
                        title: (Lang.revision, Lang.localized("parental.ui.active"))
                        subtitle: screen.filteringSubtitle
                        ToggleSwitch {
                            objectName: "activeSwitch"
                            checked: root.parental.isEnabled
                            onToggled: root.parental.isEnabled = checked
                            palette.highlight: root.green
                        }
                    }
                }

                SettingsCard {
                    icon: "text.magnifyingglass"
                    tint: root.red
                    title: (Lang.revision, Lang.localized("parental.ui.blocked_keywords"))
                    Text {
                        text: (Lang.revision, Lang.localized("parental.ui.blocked_keywords_desc"))
                        textFormat: Text.PlainText
                        color: root.gray
                        font.pixelSize: 12
                    }
                    Rectangle {
                        objectName: "builtInNote"
                        visible: root.parental.autoDetectAdultContent
                        width: noteRow.implicitWidth + 16
                        height: noteRow.implicitHeight + 16
                        radius: 6
                        color: Qt.rgba(0.04, 0.52, 1, 0.06)
                        Row {
                            id: noteRow
                            anchors.centerIn: parent
                            spacing: 6
                            TintedIcon { symbol: "info.circle"; size: 12; color: root.blue; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: screen.builtInNote
                                textFormat: Text.PlainText
                                color: Qt.rgba(0.04, 0.52, 1, 0.8)
                                font.pixelSize: 12
                            }
                        }
                    }
                    FlowLayout {
                        objectName: "keywordChips"
                        visible: root.parental.blockedKeywords.length > 0
                        width: parent.width
                        height: implicitHeight
                        spacing: 6
                        Repeater {
                            model: root.parental.blockedKeywords
                            Rectangle {
                                required property string modelData
                                objectName: "chip_" + modelData
                                implicitWidth: chipRow.implicitWidth + 16
                                implicitHeight: chipRow.implicitHeight + 8
                                radius: 12
                                color: Qt.rgba(1, 0.27, 0.23, 0.15)
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Text {
                                        text: modelData
                                        textFormat: Text.PlainText
                                        color: Qt.rgba(1, 1, 1, 0.8)
                                        font.pixelSize: 11
                                        font.weight: Font.Medium
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    AbstractButton {
                                        objectName: "removeChip_" + modelData
                                        FocusRing { radius: 9 }
                                        width: 12
                                        height: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        onClicked: screen.removeKeyword(modelData)
                                        contentItem: TintedIcon { symbol: "xmark"; size: 8; color: Qt.rgba(1, 1, 1, 0.5) }
                                    }
                                }
                            }
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        TextField {
                            id: keywordField
                            objectName: "keywordField"
                            FocusRing { radius: 9 }
                            width: parent.width - addKeyword.width - 8
                            placeholderText: (Lang.revision, Lang.localized("parental.ui.add_keyword"))
                            placeholderTextColor: root.gray
                            color: "white"
                            font.pixelSize: 12
                            padding: 8
                            text: screen.newKeyword
                            onTextEdited: screen.newKeyword = text
                            onAccepted: screen.addKeyword()
                            background: Rectangle { radius: 6; color: Qt.rgba(1, 1, 1, 0.06) }
                        }
                        AbstractButton {
                            id: addKeyword
                            objectName: "addKeywordButton"
                            FocusRing { radius: 14 }
                            width: 22
                            height: 22
                            anchors.verticalCenter: keywordField.verticalCenter
                            enabled: screen.canAddKeyword
                            opacity: enabled ? 1 : 0.4
                            onClicked: screen.addKeyword()
                            contentItem: TintedIcon { symbol: "plus.circle.fill"; size: 18; color: root.red }
                        }
                    }
                }

                SettingsCard {
                    icon: "folder.badge.minus"
                    tint: root.orange
                    title: (Lang.revision, Lang.localized("parental.ui.blocked_categories"))
                    Repeater {
                        model: [
                            { title: (Lang.revision, Lang.localized("parental.ui.live_categories")), type: 0 },
                            { title: (Lang.revision, Lang.localized("parental.ui.vod_categories")), type: 1 }
                        ]
                        SettingRow {
                            required property var modelData
                            objectName: modelData.type === 0 ? "liveCategoriesRow" : "vodCategoriesRow"
                            title: modelData.title
                            subtitle: modelData.type === 0 ? screen.liveCountText : screen.vodCountText
                            subtitleColor: root.orange
                            subtitleSize: 12
                            TintButton {
                                objectName: parent.parent.objectName + "Manage"
                                symbol: "pencil"
                                label: (Lang.revision, Lang.localized("parental.ui.manage"))
                                tint: root.blue
                                onClicked: screen.manageCategories(parent.parent.modelData.type)
                            }
                        }
                    }
                }

                SettingsCard {
                    icon: "timer"
                    tint: root.cyan
                    title: (Lang.revision, Lang.localized("parental.ui.auto_lock"))
                    SettingRow {
                        objectName: "autoLockRow"
                        icon: "clock.arrow.circlepath"
                        title: (Lang.revision, Lang.localized("parental.ui.auto_lock_timer"))
                        subtitle: screen.autoLockSubtitle
                        ComboBox {
                            objectName: "autoLockPicker"
                            width: 100
                            textRole: "label"
                            valueRole: "minutes"
                            model: [
                                { label: (Lang.revision, Lang.localized("parental.ui.never")), minutes: 0 },
                                { label: "5 min", minutes: 5 },
                                { label: "15 min", minutes: 15 },
                                { label: "30 min", minutes: 30 },
                                { label: (Lang.revision, Lang.localized("parental.ui.one_hour")), minutes: 60 }
                            ]
                            currentIndex: indexOfValue(root.parental.autoLockMinutes)
                            onActivated: root.parental.autoLockMinutes = currentValue
                        }
                    }
                }

                SettingsCard {
                    icon: "key.fill"
                    tint: root.yellow
                    title: (Lang.revision, Lang.localized("parental.ui.pin_management"))
                    Row {
                        spacing: 10
                        TintButton {
                            objectName: "changePinButton"
                            symbol: "arrow.triangle.2.circlepath"
                            label: (Lang.revision, Lang.localized("parental.ui.change_pin"))
                            tint: root.yellow
                            textSize: 12
                            hPad: 14
                            vPad: 8
                            cornerRadius: 6
                            onClicked: screen.changePin()
                        }
                        TintButton {
                            objectName: "removePinButton"
                            symbol: "trash"
                            label: (Lang.revision, Lang.localized("parental.ui.remove_pin"))
                            tint: root.red
                            textSize: 12
                            hPad: 14
                            vPad: 8
                            cornerRadius: 6
                            onClicked: screen.removePin()
                        }
                    }
                }
            }

            // Status message
            Rectangle {
                objectName: "statusMessage"
                visible: screen.statusMessage.length > 0
                width: parent.width
                height: statusText.implicitHeight + 20
                radius: 6
                color: Qt.rgba(0.19, 0.82, 0.35, 0.08)
                Text {
                    id: statusText
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                    text: screen.statusMessage
                    textFormat: Text.PlainText
                    color: root.green
                    font.pixelSize: 12
                }
            }
        }
    }

    ParentalSheet {
        id: padSheet
        objectName: "pinPadSheet"
        shown: screen.openPad >= 0
        onDismissed: screen.padCancelled()
        sheet: PINEntryView {
            objectName: "settingsPad"
            mode: Math.max(0, screen.openPad)
            parental: root.parental
            onSucceeded: screen.padSucceeded()
            onCancelled: screen.padCancelled()
            Component.onCompleted: forceActiveFocus()
        }
    }

    ParentalSheet {
        objectName: "categoryPickerSheet"
        shown: screen.showCategoryPicker
        sheetWidth: 500
        sheetHeight: 600
        onDismissed: screen.showCategoryPicker = false
        sheet: CategoryBlockPickerView {
            type: screen.categoryPickerType
            parental: root.parental
            sourceManager: root.sourceManager
            onCloseRequested: screen.showCategoryPicker = false
        }
    }
}
