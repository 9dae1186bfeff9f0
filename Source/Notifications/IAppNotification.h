#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pryx
{
// One button of an in-app notification; made only through IAppNotification::AddAction.
class AppNotificationAction
{
public:
    AppNotificationAction() = default;

    const juce::Uuid& GetId() const noexcept { return id; }
    const juce::String& GetLabel() const noexcept { return label; }
    void SetLabel(const juce::String& text) { label = text; }
    const juce::String& GetTooltip() const noexcept { return tooltip; }
    void SetTooltip(const juce::String& text) { tooltip = text; }
    const juce::URL& GetUrl() const noexcept { return url; }
    void SetUrl(const juce::URL& newUrl) { url = newUrl; }
    const std::function<void()>& GetCallback() const noexcept { return callback; }
    void SetCallback(std::function<void()> newCallback) { callback = std::move(newCallback); }
    bool GetDismissOnClick() const noexcept { return dismissOnClick; }
    void SetDismissOnClick(bool dismiss) { dismissOnClick = dismiss; }

private:
    juce::Uuid id;
    juce::String label;
    juce::String tooltip;
    juce::URL url;
    std::function<void()> callback;
    bool dismissOnClick = true;
};

// One in-app notification, always held by a shared pointer.
class IAppNotification : public std::enable_shared_from_this<IAppNotification>
{
public:
    virtual ~IAppNotification() = default;

    virtual juce::Uuid GetId() const = 0;
    // A fixed id makes a new notice replace the held one of the same event type.
    virtual void SetId(const juce::Uuid& id) = 0;
    virtual int32_t GetKind() const = 0;
    // Kind 1 survives the clearing done when a project is opened.
    virtual void SetKind(int32_t kind) = 0;
    virtual juce::String GetTitle() const = 0;
    virtual void SetTitle(const juce::String& title) = 0;
    virtual juce::String GetMessage() const = 0;
    virtual void SetMessage(const juce::String& message) = 0;
    // Seconds since 1970-01-01 UTC at creation.
    virtual int64_t GetTime() const = 0;
    virtual std::shared_ptr<AppNotificationAction> AddAction() = 0;
    virtual std::vector<std::shared_ptr<AppNotificationAction>> GetActions() const = 0;
    virtual bool IsRead() const = 0;
    virtual bool IsUnread() const = 0;
    virtual void MarkRead() = 0;
    virtual void SetSuppressible(bool suppressible) = 0;
    virtual bool IsSuppressible() const = 0;
    // An auto-dismissing notice goes away 5 seconds after it is set or its message changes.
    virtual void SetAutoDismiss(bool autoDismiss) = 0;
    virtual bool IsAutoDismiss() const = 0;
    virtual void SetShowImmediately(bool showImmediately) = 0;
    virtual bool IsShowImmediately() const = 0;
};

using AppNotificationPtr = std::shared_ptr<IAppNotification>;
} // namespace pryx
