import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The online subtitle search sheet: log-in page, or the query, languages and
// results; a downloaded file is loaded at once and the sheet closes.
Rectangle {
    id: sheet
    property string movieTitle
    property alias model: search
    property alias timeScale: search.timeScale
    property var subtitleManager: Subtitles
    signal dismissed()
    signal openSettings()

    width: 520; height: 580
    color: Theme.background

    OnlineSubtitleSearchModel {
        id: search
        movieTitle: sheet.movieTitle
        onDismissRequested: sheet.dismissed()
    }
    function tr(key) { return Lang.revision, Lang.localized(key) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            TintedIcon { symbol: "magnifyingglass.circle.fill"; size: 24; color: ScreenPalette.blue }
            Column {
                Layout.fillWidth: true
                Text { text: sheet.tr("subtitle.search_title"); color: Theme.text; font.bold: true; font.pixelSize: 14 }
                Text {
                    objectName: "headerTitle"
                    width: parent.width
                    text: sheet.movieTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textSecondary; font.pixelSize: 11
                }
            }
            Row {
                objectName: "quotaBadge"
                visible: search.isLoggedIn
                spacing: 4
                TintedIcon { symbol: "arrow.down.circle.fill"; size: 13; color: search.quotaExhausted ? ScreenPalette.red : Theme.textSecondary }
                Text {
                    text: (Lang.revision, search.quotaText)
                    textFormat: Text.PlainText
                    color: search.quotaExhausted ? ScreenPalette.red : Theme.textSecondary
                    font.pixelSize: 11
                }
            }
            ToolButton {
                objectName: "closeButton"
                icon.source: Icons.url("xmark.circle.fill")
                icon.color: Theme.textSecondary
                onClicked: sheet.dismissed()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }

        // Logged out: the log-in page only.
        ColumnLayout {
            objectName: "loginPage"
            visible: !search.isLoggedIn
            Layout.fillWidth: true; Layout.fillHeight: true
            spacing: 10
            Item { Layout.fillHeight: true; Layout.fillWidth: true }
            TintedIcon { Layout.alignment: Qt.AlignHCenter; symbol: "person.crop.circle.badge.exclamationmark"; size: 44; color: ScreenPalette.orange }
            // Without a service key no login can help: say only that.
            Text {
                objectName: "loginHeadline"
                Layout.alignment: Qt.AlignHCenter; Layout.maximumWidth: 360
                text: search.isConfigured ? sheet.tr("subtitle.login_required") : sheet.tr("subtitle.not_configured")
                wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter
                color: Theme.text; font.bold: true; font.pixelSize: 14
            }
            Text {
                objectName: "loginHint"
                visible: search.isConfigured
                Layout.alignment: Qt.AlignHCenter; Layout.maximumWidth: 360
                text: sheet.tr("subtitle.login_hint")
                wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter
                color: Theme.textSecondary; font.pixelSize: 11
            }
            ServicePillButton {
                objectName: "goSettingsButton"
                visible: search.isConfigured
                Layout.alignment: Qt.AlignHCenter
                text: sheet.tr("subtitle.go_settings")
                symbol: "gear"
                onClicked: { sheet.openSettings(); sheet.dismissed() }
            }
            Item { Layout.fillHeight: true; Layout.fillWidth: true }
        }

        // Logged in: the search area.
        ColumnLayout {
            objectName: "searchArea"
            visible: search.isLoggedIn
            Layout.fillWidth: true; Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true; Layout.margins: 12
                spacing: 8
                SheetTextField {
                    id: field
                    objectName: "queryField"
                    Layout.fillWidth: true
                    text: search.searchQuery
                    placeholderText: sheet.tr("subtitle.movie_placeholder")
                    onTextEdited: search.searchQuery = text
                    onAccepted: search.performSearch()
                    rightPadding: clear.visible ? 30 : 8
                    ToolButton {
                        id: clear
                        objectName: "clearQueryButton"
                        visible: search.searchQuery.length > 0
                        anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                        width: 26; height: 26
                        icon.source: Icons.url("xmark.circle.fill"); icon.color: Theme.textSecondary
                        onClicked: search.clearQuery()
                    }
                }
                ServicePillButton {
                    objectName: "searchButton"
                    enabled: search.canSearch
                    text: sheet.tr("subtitle.search_button")
                    symbol: "magnifyingglass"
                    busy: search.searchState === "searching"
                    padY: 6
                    onClicked: search.performSearch()
                }
            }
            RowLayout {
                Layout.fillWidth: true; Layout.leftMargin: 12; Layout.rightMargin: 12; Layout.bottomMargin: 8
                spacing: 6
                Text { text: sheet.tr("subtitle.languages_label"); color: Theme.textSecondary; font.pixelSize: 11 }
                ListView {
                    objectName: "languageChips"
                    Layout.fillWidth: true; height: 26
                    orientation: ListView.Horizontal
                    spacing: 6; clip: true
                    model: search.selectedLanguageChips
                    delegate: Rectangle {
                        required property var modelData
                        height: 24; radius: 12
                        width: chipRow.implicitWidth + 16
                        color: ScreenPalette.blue
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            Text { objectName: "chipName"; text: modelData.name; color: "white"; font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
                            TintedIcon {
                                symbol: "xmark"; size: 9; color: "white"
                                anchors.verticalCenter: parent.verticalCenter
                                TapHandler { onTapped: search.toggleLanguage(modelData.code) }
                            }
                        }
                    }
                }
                Button {
                    id: addLanguage
                    objectName: "addLanguageButton"
                    flat: true
                    text: sheet.tr("subtitle.add_language")
                    icon.source: Icons.url("plus.circle.fill"); icon.color: ScreenPalette.blue
                    onClicked: picker.open()
                    Popup {
                        id: picker
                        objectName: "languagePicker"
                        y: addLanguage.height
                        width: 240; height: 360
                        padding: 0
                        background: Rectangle { color: Theme.surfaceRaised; radius: 10; border.color: Theme.separator }
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 0
                            RowLayout {
                                Layout.fillWidth: true; Layout.margins: 8
                                Text { Layout.fillWidth: true; text: sheet.tr("subtitle.select_languages"); color: Theme.text; font.bold: true }
                                ToolButton { icon.source: Icons.url("xmark.circle.fill"); icon.color: Theme.textSecondary; onClicked: picker.close() }
                            }
                            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }
                            ListView {
                                Layout.fillWidth: true; Layout.fillHeight: true
                                clip: true
                                model: search.languageRows
                                delegate: Rectangle {
                                    required property var modelData
                                    width: ListView.view.width; height: 34
                                    color: modelData.selected ? ScreenPalette.alpha(ScreenPalette.blue, 0.06) : "transparent"
                                    Row {
                                        anchors.left: parent.left; anchors.leftMargin: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        Rectangle {
                                            width: 24; height: 24; radius: 5
                                            color: modelData.selected ? ScreenPalette.blue : ScreenPalette.alpha(ScreenPalette.gray, 0.5)
                                            Text { anchors.centerIn: parent; text: modelData.badge; color: "white"; font.pixelSize: 10; font.bold: true }
                                        }
                                        Text { text: modelData.name; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                                    }
                                    TintedIcon {
                                        visible: modelData.selected
                                        anchors.right: parent.right; anchors.rightMargin: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        symbol: "checkmark.circle.fill"; size: 16; color: ScreenPalette.blue
                                    }
                                    TapHandler { onTapped: search.toggleLanguage(modelData.code) }
                                }
                            }
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }

            // The page of the search state.
            Item {
                Layout.fillWidth: true; Layout.fillHeight: true
                Column {
                    objectName: "statePage"
                    visible: search.searchState !== "results"
                    anchors.centerIn: parent
                    spacing: 8
                    width: parent.width - 40
                    BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: visible; visible: search.searchState === "searching" }
                    TintedIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: search.searchState !== "searching"
                        size: 40
                        symbol: search.searchState === "empty" ? "doc.text.magnifyingglass"
                              : search.searchState === "error" ? "exclamationmark.triangle.fill" : "captions.bubble"
                        color: search.searchState === "error" ? ScreenPalette.orange : ScreenPalette.alpha(Theme.textSecondary, 0.5)
                    }
                    Text {
                        objectName: "stateTitle"
                        width: parent.width; horizontalAlignment: Text.AlignHCenter
                        text: search.searchState === "idle" ? sheet.tr("subtitle.idle_title")
                            : search.searchState === "searching" ? sheet.tr("subtitle.searching")
                            : search.searchState === "empty" ? sheet.tr("subtitle.no_results")
                            : sheet.tr("subtitle.search_failed")
                        color: search.searchState === "searching" ? Theme.textSecondary : Theme.text
                        font.bold: search.searchState !== "searching"
                    }
                    Text {
                        objectName: "stateDetail"
                        width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        text: search.searchState === "idle" ? sheet.tr("subtitle.idle_hint")
                            : search.searchState === "empty" ? sheet.tr("subtitle.no_results_hint")
                            : search.searchState === "error" ? search.errorText : ""
                        color: Theme.textSecondary; font.pixelSize: 11
                    }
                    Button {
                        objectName: "tryAgainButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: search.searchState === "error"
                        text: sheet.tr("subtitle.try_again")
                        onClicked: search.performSearch()
                    }
                }
                ColumnLayout {
                    objectName: "resultsPage"
                    visible: search.searchState === "results"
                    anchors.fill: parent; anchors.margins: 12
                    spacing: 8
                    Rectangle {
                        objectName: "successBanner"
                        visible: search.downloadSuccess.length > 0
                        Layout.fillWidth: true; height: 34; radius: 8
                        color: ScreenPalette.alpha(ScreenPalette.green, 0.1)
                        border.color: ScreenPalette.alpha(ScreenPalette.green, 0.3)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter; x: 10; spacing: 6
                            TintedIcon { symbol: "checkmark.circle.fill"; size: 14; color: ScreenPalette.green }
                            Text { text: search.downloadSuccess; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: 12 }
                        }
                    }
                    Rectangle {
                        objectName: "errorBanner"
                        visible: search.downloadError.length > 0
                        Layout.fillWidth: true; height: 34; radius: 8
                        color: ScreenPalette.alpha(ScreenPalette.red, 0.1)
                        border.color: ScreenPalette.alpha(ScreenPalette.red, 0.3)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter; x: 10; spacing: 6
                            TintedIcon { symbol: "xmark.circle.fill"; size: 14; color: ScreenPalette.red }
                            Text { text: search.downloadError; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: 12 }
                        }
                    }
                    Text {
                        objectName: "resultsCount"
                        text: (Lang.revision, Lang.format("subtitle.results_count", [search.resultCount]))
                        color: Theme.textSecondary; font.pixelSize: 11
                    }
                    ListView {
                        objectName: "resultList"
                        Layout.fillWidth: true; Layout.fillHeight: true
                        clip: true; spacing: 6
                        model: search
                        delegate: SubtitleResultRow {
                            width: ListView.view.width
                            fileName: model.fileName
                            language: model.language
                            badgeText: model.badgeText
                            badgeColor: model.badgeColor
                            downloadsText: model.downloadsText
                            ratingText: model.ratingText
                            isHD: model.isHD
                            isDownloading: model.isDownloading
                            onDownload: search.downloadAndLoad(index)
                        }
                    }
                }
            }
        }
    }
}
