import QtQuick

// Whether a view's CellLoaders build staggered: from when the view is built
// until it first leaves its top. Rows scrolled in after that are built at
// once, so none shows up empty.
QtObject {
    id: stagger
    required property Flickable view
    property bool active: true

    readonly property Connections scrolled: Connections {
        target: stagger.view
        enabled: stagger.active
        function onContentYChanged() {
            if (stagger.view.contentY !== stagger.view.originY - stagger.view.topMargin)
                stagger.active = false
        }
    }
}
