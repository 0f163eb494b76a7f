import QtQuick
import QtQuick.Layouts
import Kalvane

// One line of a settings card: icon, title, optional value line, control.
// `title` and `value` are string-table keys or ready texts.
RowLayout {
    id: root
    property string icon
    property string title
    property string value
    default property alias control: controlSlot.data
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 8

    TintedIcon {
        symbol: root.icon
        color: Theme.accent
        Layout.preferredWidth: 20
    }
    // A column that follows its texts' heights as they are wrapped: a
    // column layout kept the height the value line had when it was wrapped
    // at no width, and the row sat low until the next relayout.
    Column {
        spacing: 2
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        Text {
            width: parent.width
            text: Lang.revision, Lang.localized(root.title)
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.text
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: root.value.length > 0
            text: Lang.revision, Lang.localized(root.value)
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }
    // Sized from the controls' own sizes, which are known as they are made:
    // childrenRect comes later, after the column had placed the rows, and
    // left controls and icons a row low on the first showing.
    Item {
        id: controlSlot
        implicitWidth: {
            let w = 0
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible)
                    w = Math.max(w, children[i].x + children[i].width)
            return w
        }
        implicitHeight: {
            let h = 0
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible)
                    h = Math.max(h, children[i].y + children[i].height)
            return h
        }
        // A Row or Column placing several controls sizes itself only when
        // it is next polished: have it do so now, before the first layout.
        Component.onCompleted: {
            for (let i = 0; i < children.length; ++i)
                if (typeof children[i].forceLayout === "function")
                    children[i].forceLayout()
        }
    }
}
