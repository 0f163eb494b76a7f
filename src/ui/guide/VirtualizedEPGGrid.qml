import QtQuick
import QtQuick.Controls
import Kalvane

// Channels against one day: a programme area scrolling both ways, a channel
// column that follows its vertical position, time strips that follow its
// horizontal position, and the now line.
Item {
    id: root
    objectName: "epgGrid"
    property GuideGridModel grid
    property string selectedChannelId: ""
    signal programTapped(int row, int index)
    // Escape on the grid: the guide closes.
    signal closeRequested()
    focus: true
    activeFocusOnTab: true

    // The keyboard's place: a channel row and one of its programmes (-1 in a
    // row with none), with that cell's span for the ring. Up and down keep to
    // the time the keyboard last moved to, so a column of channels is walked
    // at one time of day.
    property int keyRow: -1
    property int keyIndex: -1
    property real keyX: 0
    property real keyWidth: 0
    property real keyAnchorX: 0

    readonly property real colW: grid.channelColumnWidth
    readonly property real hourW: grid.hourWidth
    readonly property real rowH: grid.rowHeight
    readonly property real headerH: grid.headerHeight
    readonly property real viewportWidth: Math.max(0, width - colW)
    readonly property real viewportHeight: Math.max(rowH, height - 2 * headerH)
    // How far the rows are scrolled down. Rows added or removed above the
    // visible ones leave those in place and move the list's origin instead.
    readonly property real scrollY: rows.contentY - rows.originY
    // Depends on the row count too: a guide opened again gets its rows after
    // the column was laid out, with nothing scrolled.
    readonly property var window: (grid.count, grid.columnWindow(scrollY, viewportHeight))
    // The column's cells: a fixed set of slots, each keeping its row while
    // that row stays in the window, so a scroll step re-binds only the slots
    // whose rows left it.
    readonly property int slots: Math.min(grid.count, Math.ceil(viewportHeight / rowH) + 4)
    readonly property alias rowsView: rows

    ListView {
        id: rows
        objectName: "epgRows"
        x: root.colW
        y: root.headerH
        width: root.viewportWidth
        height: root.viewportHeight
        clip: true
        model: root.grid
        reuseItems: true
        cacheBuffer: 0
        contentWidth: root.grid.contentWidth
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn }

        delegate: ProgramRow {
            grid: root.grid
            width: root.grid.contentWidth
            height: root.rowH
            viewX: rows.contentX
            viewWidth: root.viewportWidth
            keyed: root.activeFocus && root.keyRow === index
            keyX: root.keyIndex >= 0 ? root.keyX : rows.contentX
            keyWidth: root.keyIndex >= 0 ? root.keyWidth : root.viewportWidth
            onTapped: (row, index) => {
                root.placeKey(row, root.grid.cellBeside(row, index, 0))
                root.programTapped(row, index)
            }
        }

        // The rows' background and, over it, the hour lines, drawn once for
        // the whole content rather than per row.
        Rectangle {
            parent: rows.contentItem
            z: -2
            y: rows.originY
            width: root.grid.contentWidth
            height: rows.contentHeight
            color: EPGTheme.dark ? Qt.rgba(0.06, 0.06, 0.06, 1) : Qt.rgba(0.97, 0.97, 0.97, 1)
        }
        Item {
            parent: rows.contentItem
            z: -1
            y: rows.originY
            width: root.grid.contentWidth
            height: Math.max(rows.contentHeight, rows.height)
            Repeater {
                model: root.grid.dayHours
                Rectangle {
                    required property int index
                    x: index * root.hourW
                    width: index % 6 === 0 ? 1.5 : 1
                    height: parent.height
                    color: index % 6 === 0 ? EPGTheme.shade(0.08, 0.08) : EPGTheme.shade(0.04, 0.04)
                }
            }
        }
        // The now line: a soft gradient glow with the line in its middle.
        Item {
            objectName: "epgNowLine"
            parent: rows.contentItem
            z: 5
            visible: root.grid.isToday
            x: root.grid.nowOffset - 1
            y: rows.originY
            width: 8
            height: Math.max(rows.contentHeight, rows.height)
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: EPGTheme.alpha(EPGTheme.nowGlowColor, 0.0) }
                    GradientStop { position: 0.5; color: EPGTheme.alpha(EPGTheme.nowGlowColor, 0.35) }
                    GradientStop { position: 1.0; color: EPGTheme.alpha(EPGTheme.nowGlowColor, 0.0) }
                }
            }
            Rectangle { x: 3; width: 2; height: parent.height; color: EPGTheme.nowLineColor }
        }
    }

    // Channel column: only the rows of its window exist.
    Rectangle {
        id: column
        objectName: "epgChannelColumn"
        x: 0
        y: root.headerH
        z: 2
        width: root.colW
        height: root.viewportHeight
        clip: true
        color: EPGTheme.secondarySurface
        Repeater {
            model: root.slots
            delegate: ChannelCell {
                required property int index
                readonly property int row: root.window.first
                                           + ((index - root.window.first) % root.slots + root.slots) % root.slots
                visible: row < root.window.last
                y: row * root.rowH - root.scrollY
                width: root.colW
                height: root.rowH
                grid: root.grid
                rowIndex: row
                selected: root.selectedChannelId !== "" && channelId === root.selectedChannelId
                onTapped: {
                    root.selectedChannelId = channelId
                    root.placeKey(row, root.grid.cellNear(row, root.keyAnchorX))
                }
            }
        }
    }
    Rectangle {
        objectName: "epgChannelHeader"
        z: 2
        width: root.colW
        height: root.headerH
        color: EPGTheme.surface
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: Lang.revision, Lang.localized("epg.channel_header")
            color: EPGTheme.secondaryText
            font.pixelSize: 9
            font.bold: true
            font.family: "monospace"
            font.letterSpacing: 1.5
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: EPGTheme.gridLine }
    }

    // Time strips, top and bottom.
    Repeater {
        model: 2
        Item {
            required property int index
            z: 3
            x: 0
            y: index === 0 ? 0 : root.height - root.headerH
            width: root.width
            height: root.headerH
            Rectangle {
                x: root.colW
                width: root.viewportWidth
                height: parent.height
                color: EPGTheme.surface
                clip: true
                TimeHeaderRow {
                    objectName: index === 0 ? "epgTopStrip" : "epgBottomStrip"
                    x: -rows.contentX
                    labels: root.grid.hourLabels
                    hourWidth: root.hourW
                    height: root.headerH
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                y: index === 0 ? parent.height - 1 : 0
                color: EPGTheme.border
            }
        }
    }

    // The marker over the strips and the column edge.
    Item {
        objectName: "epgNowMarker"
        z: 4
        visible: root.grid.isToday && root.grid.markerVisible(rows.contentX, root.width)
        x: root.colW + root.grid.nowOffset - rows.contentX - 1
        width: 10
        height: root.height
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: EPGTheme.alpha(EPGTheme.nowGlowColor, 0.0) }
                GradientStop { position: 0.5; color: EPGTheme.alpha(EPGTheme.nowGlowColor, 0.2) }
                GradientStop { position: 1.0; color: EPGTheme.alpha(EPGTheme.nowGlowColor, 0.0) }
            }
        }
        Rectangle { x: 4; width: 2; height: parent.height; color: EPGTheme.alpha(EPGTheme.nowLineColor, 0.9) }
    }

    onActiveFocusChanged: if (activeFocus && keyRow < 0) startKey()
    // The first key place: the selected channel, else the top row in view,
    // at the current time on today's grid, else at the left edge in view.
    function startKey() {
        if (!grid || grid.count === 0)
            return
        let row = Math.min(grid.count - 1, Math.max(0, Math.ceil(scrollY / rowH)))
        for (let r = 0; root.selectedChannelId !== "" && r < grid.count; ++r) {
            if (grid.channelInfo(r).channelId === root.selectedChannelId) {
                row = r
                break
            }
        }
        keyAnchorX = grid.isToday ? grid.nowOffset : rows.contentX
        placeKey(row, grid.cellNear(row, keyAnchorX))
    }
    function placeKey(row, cell) {
        keyRow = row
        keyIndex = cell.index !== undefined ? cell.index : -1
        if (keyIndex >= 0) {
            keyX = cell.x
            keyWidth = cell.width
        }
        const info = grid.channelInfo(row)
        if (info.channelId)
            root.selectedChannelId = info.channelId
    }
    // Scrolls the keyboard's cell into view: its row whole, and as much of
    // the programme as the view holds, from its start.
    function showKey() {
        scrollAnim.stop()
        rows.positionViewAtIndex(keyRow, ListView.Contain)
        if (keyIndex < 0)
            return
        const left = rows.contentX
        const right = left + rows.width
        let x = left
        if (keyX < left || keyWidth > rows.width && keyX > left)
            x = keyX
        else if (keyX + keyWidth > right)
            x = Math.min(keyX, keyX + keyWidth - rows.width)
        rows.contentX = Math.max(0, Math.min(x, rows.contentWidth - rows.width))
    }
    function moveKeyRow(row) {
        if (keyRow < 0)
            startKey()
        row = Math.max(0, Math.min(grid.count - 1, row))
        placeKey(row, grid.cellNear(row, keyAnchorX))
        showKey()
    }
    function moveKeyProgram(steps) {
        if (keyRow < 0)
            startKey()
        const cell = keyIndex >= 0 ? grid.cellBeside(keyRow, keyIndex, steps) : grid.cellNear(keyRow, keyAnchorX)
        placeKey(keyRow, cell)
        if (keyIndex >= 0)
            keyAnchorX = Math.max(keyX, Math.min(keyX + keyWidth - 1, rows.contentX))
        showKey()
    }
    Keys.onPressed: event => {
        event.accepted = true
        if (event.key === Qt.Key_Escape) {
            root.closeRequested()
            return
        }
        if (!grid || grid.count === 0) {
            event.accepted = false
            return
        }
        const page = Math.max(1, Math.floor(viewportHeight / rowH) - 1)
        switch (event.key) {
        case Qt.Key_Left: moveKeyProgram(-1); break
        case Qt.Key_Right: moveKeyProgram(1); break
        case Qt.Key_Up: moveKeyRow(keyRow - 1); break
        case Qt.Key_Down: moveKeyRow(keyRow + 1); break
        case Qt.Key_PageUp: moveKeyRow(keyRow - page); break
        case Qt.Key_PageDown: moveKeyRow(keyRow + page); break
        case Qt.Key_Home: moveKeyRow(0); break
        case Qt.Key_End: moveKeyRow(grid.count - 1); break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            if (keyRow < 0)
                startKey()
            if (keyIndex >= 0) {
                showKey()
                root.programTapped(keyRow, keyIndex)
            }
            break
        default:
            event.accepted = false
        }
    }

    // Scrolls the current time to the middle of the viewport.
    function scrollToNow(animated) {
        const target = root.grid.isToday
            ? Math.max(0, Math.min(root.grid.nowOffset - root.viewportWidth / 2, rows.contentWidth - rows.width))
            : 0
        if (animated) {
            animX.to = target
            animY.to = rows.originY
            scrollAnim.restart()
        } else {
            rows.contentX = target
            rows.contentY = rows.originY
        }
    }
    ParallelAnimation {
        id: scrollAnim
        objectName: "epgScrollAnimation"
        NumberAnimation { id: animX; target: rows; property: "contentX"; duration: 500; easing.type: Easing.InOutQuad }
        NumberAnimation { id: animY; target: rows; property: "contentY"; duration: 500; easing.type: Easing.InOutQuad }
    }
    Timer {
        interval: 100
        running: root.grid.isToday
        onTriggered: root.scrollToNow(true)
    }
    Connections {
        target: root.grid
        // A new list starts from the top; rows updated in place keep the
        // position, and the selection follows a channel given a new id.
        function onModelReset() {
            root.keyRow = -1
            root.keyIndex = -1
            channelsScroll.restart()
            if (root.activeFocus)
                root.startKey()
        }
        function onChannelsUpdated(renewedIds) {
            const id = renewedIds[root.selectedChannelId]
            if (root.selectedChannelId !== "" && id !== undefined)
                root.selectedChannelId = id
        }
    }
    Timer {
        id: channelsScroll
        interval: 150
        onTriggered: root.scrollToNow(true)
    }
}
