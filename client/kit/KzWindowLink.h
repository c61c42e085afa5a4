#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <type_traits>

// A data module's link to its open window, through an interface the data
// module's header declares and the window implements, so the data module
// includes no window. It lets go by itself when the window is destroyed
// (a QPointer underneath):
//
//     KzWindowLink<IXxxWindow> Window;        // the data module's member
//     m_dm->Window = this;                     // the window, as it opens
//     if (Window) Window->ShowRows(id);        // the data module
template <class Interface>
class KzWindowLink
{
public:
    template <class Window>
    KzWindowLink &operator=(Window *window)
    {
        static_assert(std::is_base_of_v<QObject, Window> && std::is_base_of_v<Interface, Window>,
                      "the window is a QObject implementing the data module's interface");
        m_object = window;
        m_window = window;
        return *this;
    }
    KzWindowLink &operator=(std::nullptr_t)
    {
        m_object = nullptr;
        m_window = nullptr;
        return *this;
    }

    Interface *get() const { return m_object.isNull() ? nullptr : m_window; }
    Interface *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The window as the owner of a dialog the data module opens over it.
    QWidget *widget() const { return qobject_cast<QWidget *>(m_object.data()); }

    template <class Window>
    bool operator==(const Window *window) const
    {
        return get() == static_cast<const Interface *>(window);
    }

private:
    QPointer<QObject> m_object;
    Interface *m_window = nullptr;
};
