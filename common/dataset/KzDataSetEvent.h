#pragma once

#include <functional>
#include <memory>
#include <type_traits>

class KzDataSet;

// One event of a dataset (BeforePost, AfterScroll, ...): assign a handler,
// assign nullptr to detach it, copy it to park it and restore it later, and
// call it directly (`ds.AfterPost(ds)`) as the data modules do. Calling keeps
// the handler alive for the whole call, so a handler may detach or replace
// itself, or re-enter the dataset, while it runs.
class KzDataSetEvent
{
public:
    using Handler = std::function<void(KzDataSet &)>;

    template <typename F>
    static constexpr bool IsHandler =
        !std::is_same_v<std::decay_t<F>, KzDataSetEvent> && std::is_invocable_v<F &, KzDataSet &>;

    KzDataSetEvent() = default;
    KzDataSetEvent(std::nullptr_t) {}
    template <typename F, typename = std::enable_if_t<IsHandler<F>>>
    KzDataSetEvent(F &&f) : m_handler(std::make_shared<const Handler>(std::forward<F>(f)))
    {
    }

    KzDataSetEvent &operator=(std::nullptr_t)
    {
        m_handler.reset();
        return *this;
    }
    template <typename F, typename = std::enable_if_t<IsHandler<F>>>
    KzDataSetEvent &operator=(F &&f)
    {
        m_handler = std::make_shared<const Handler>(std::forward<F>(f));
        return *this;
    }

    explicit operator bool() const { return m_handler && *m_handler; }
    bool isAssigned() const { return bool(*this); }

    void operator()(KzDataSet &dataSet) const
    {
        const std::shared_ptr<const Handler> keep = m_handler;
        if (keep && *keep)
            (*keep)(dataSet);
    }

    friend bool operator==(const KzDataSetEvent &a, const KzDataSetEvent &b) { return a.m_handler == b.m_handler; }

private:
    std::shared_ptr<const Handler> m_handler;
};
