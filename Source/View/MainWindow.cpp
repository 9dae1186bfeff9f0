#include "View/MainWindow.h"

#include "Commands/PryxCommandManager.h"
#include "Controller/ModelController.h"
#include "Model/ProjectAttributes.h"
#include "Config/IAppConfig.h"
#include "PryxApplication.h"
#include "View/TitleBar/PryxAppTitleBar.h"
#include "View/WindowFrame.h"

namespace pryx::View
{
namespace
{
juce::MouseCursor CursorFor(int control)
{
    using namespace WindowFrame;
    switch (control)
    {
        case SizeTop: return juce::MouseCursor::TopEdgeResizeCursor;
        case SizeBottom: return juce::MouseCursor::BottomEdgeResizeCursor;
        case SizeLeft: return juce::MouseCursor::LeftEdgeResizeCursor;
        case SizeRight: return juce::MouseCursor::RightEdgeResizeCursor;
        case SizeTopLeft: return juce::MouseCursor::TopLeftCornerResizeCursor;
        case SizeTopRight: return juce::MouseCursor::TopRightCornerResizeCursor;
        case SizeBottomLeft: return juce::MouseCursor::BottomLeftCornerResizeCursor;
        case SizeBottomRight: return juce::MouseCursor::BottomRightCornerResizeCursor;
        default: return juce::MouseCursor::NormalCursor;
    }
}

int FrameTopInset(const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return frame->getTop();
    return 0;
}

bool IsSizeControl(int control) { return control >= WindowFrame::SizeTop && control <= WindowFrame::SizeBottomRight; }
} // namespace

// Watches every press inside the window: one in the outer zones resizes the window, whatever
// child lies under it.
class MainWindow::ResizeZones : public juce::MouseListener
{
public:
    explicit ResizeZones(MainWindow& w) : window(w) {}

    void mouseMove(const juce::MouseEvent& e) override
    {
        const int control = ControlAt(e);
        if (IsSizeControl(control) || IsSizeControl(lastControl))
        {
            auto source = e.source;
            source.showMouseCursor(CursorFor(control));
        }
        lastControl = control;
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        zone = ControlAt(e);
        if (! IsSizeControl(zone))
            zone = WindowFrame::Client;
        startBounds = window.getBounds();
        startScreen = e.getScreenPosition();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (zone == WindowFrame::Client)
            return;
        const auto target = WindowFrame::ResizedBounds(startBounds, zone, e.getScreenPosition() - startScreen);
        using namespace WindowFrame;
        auto* constrainer = window.getConstrainer();
        if (constrainer == nullptr)
        {
            window.setBounds(target);
            return;
        }
        constrainer->setBoundsForComponent(
            &window, target, zone == SizeTop || zone == SizeTopLeft || zone == SizeTopRight,
            zone == SizeLeft || zone == SizeTopLeft || zone == SizeBottomLeft,
            zone == SizeBottom || zone == SizeBottomLeft || zone == SizeBottomRight,
            zone == SizeRight || zone == SizeTopRight || zone == SizeBottomRight);
    }

    void mouseUp(const juce::MouseEvent&) override { zone = WindowFrame::Client; }

private:
    int ControlAt(const juce::MouseEvent& e) const
    {
        return window.GetWindowControlAt(e.getEventRelativeTo(&window).getPosition());
    }

    MainWindow& window;
    int zone = WindowFrame::Client;
    int lastControl = WindowFrame::Client;
    juce::Rectangle<int> startBounds;
    juce::Point<int> startScreen;
};

// Follows edits (the undo manager) and saves, opens and closes (the controller's hints).
class MainWindow::ProjectTitle : public juce::ChangeListener, public pz::Utils::UIListener<EControllerHint>
{
public:
    ProjectTitle(MainWindow& w, ModelController& m) : window(w), model(m)
    {
        model.GetUndoManager().addChangeListener(this);
        model.AddControllerListener(this);
        Update();
    }

    ~ProjectTitle() override
    {
        model.RemoveControllerListener(this);
        model.GetUndoManager().removeChangeListener(this);
    }

    void changeListenerCallback(juce::ChangeBroadcaster*) override { Update(); }

    void Update()
    {
        ProjectAttributes* attributes = nullptr;
        juce::String path;
        if (model.GetProjectAttributes(attributes) == pz::Result_Success && attributes != nullptr)
            path = juce::String::fromUTF8(attributes->GetPath().c_str());
        window.SetProjectTitle(path, model.HasUnsavedChanges());
    }

protected:
    void onNotification(const pz::Utils::Notification<EControllerHint>&) override { Update(); }

private:
    MainWindow& window;
    ModelController& model;
};

MainWindow::MainWindow(const juce::String& title, bool ownTitleBar)
    : juce::DocumentWindow(title, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
                           juce::DocumentWindow::allButtons, false),
      appTitle(title),
      useOwnTitleBar(ownTitleBar)
{
    setSize(defaultWidth, defaultHeight);
    setDraggable(true);
    setUsingNativeTitleBar(! useOwnTitleBar);
    if (useOwnTitleBar)
    {
        // JUCE then drops the window manager's decorations; the title bar is ours.
        setTitleBarHeight(0);
        setResizable(true, false);
        resizeZones = std::make_unique<ResizeZones>(*this);
        addMouseListener(resizeZones.get(), true);
    }
    else
    {
        setResizable(true, false);
    }
    addToDesktop();

    if (auto* commandManager = pryx::GetCommandManager())
    {
        keyMappings = commandManager->getKeyMappings();
        addKeyListener(keyMappings);
    }
    restoreBounds = getBounds();
}

MainWindow::~MainWindow()
{
    if (resizeZones != nullptr)
        removeMouseListener(resizeZones.get());
    DetachKeyMappings();
    StoreWindowState();
    clearContentComponent();
}

void MainWindow::RestoreWindowState()
{
    RestorePlacement(juce::String(pryx::GetAppConfig()->GetWindowState()));
}

void MainWindow::RestorePlacement(const juce::String& stored)
{
    // "fs " (full screen) and the restore bounds; a frame suffix of JUCE's own text is ignored.
    const auto tokens = juce::StringArray::fromTokens(stored, false);
    bool fullScreen = tokens[0] == "fs";
    const int first = fullScreen ? 1 : 0;
    juce::Rectangle<int> bounds;
    if (tokens.size() >= first + 4)
        bounds = { tokens[first].getIntValue(), tokens[first + 1].getIntValue(), tokens[first + 2].getIntValue(),
                   tokens[first + 3].getIntValue() };

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Bounds left on a display that is gone count as none.
    auto onScreen = displays.getRectangleList(true);
    onScreen.clipTo(bounds);
    if (bounds.isEmpty() || onScreen.getBounds().getWidth() * onScreen.getBounds().getHeight() < 32 * 32)
    {
        const auto* display = displays.getDisplayForRect(getScreenBounds());
        if (display == nullptr)
            display = displays.getPrimaryDisplay();
        if (display != nullptr)
            bounds = WindowFrame::FirstStartBounds(display->userArea, FrameTopInset(*this), 1.0);
        fullScreen = false;
    }
    if (! useOwnTitleBar && ! bounds.isEmpty())
    {
        // The window manager's frame: JUCE's own text knows its insets.
        restoreWindowStateFromString(stored.isNotEmpty() ? stored : bounds.toString());
    }
    else if (! bounds.isEmpty())
    {
        if (isFullScreen())
            setFullScreen(false);
        setBounds(bounds);
        restoreBounds = bounds;
        if (fullScreen)
            setFullScreen(true);
    }
    if (! isFullScreen())
        restoreBounds = getBounds();
    UpdateMinimumSize();
    if (auto* titleBar = FindTitleBar())
        titleBar->UpdateMaximiseButton();
    // Only raised: X11 peers cannot switch always-on-top in place, and the new native window that
    // takes would drop the full-screen state just restored.
    if (isShowing())
        toFront(true);
}

juce::String MainWindow::GetPlacement() const
{
    if (! useOwnTitleBar)
        return const_cast<MainWindow*>(this)->getWindowStateAsString();
    return (isFullScreen() ? "fs " : "") + restoreBounds.toString();
}

void MainWindow::StoreWindowState()
{
    pryx::GetAppConfig()->SetWindowState(GetPlacement().toStdString());
}

void MainWindow::DetachKeyMappings()
{
    if (keyMappings != nullptr)
        removeKeyListener(keyMappings);
    keyMappings = nullptr;
    projectTitle.reset();
}

void MainWindow::WatchProject(ModelController* modelController)
{
    projectTitle.reset();
    if (modelController != nullptr)
        projectTitle = std::make_unique<ProjectTitle>(*this, *modelController);
}

void MainWindow::SetProjectTitle(const juce::String& projectPath, bool modified)
{
    setName(WindowFrame::MakeTitle(appTitle, projectPath, modified));
}

void MainWindow::ToggleMaximised()
{
    if (isFullScreen())
    {
        const auto bounds = restoreBounds;
        setFullScreen(false);
        if (! bounds.isEmpty())
            setBounds(bounds);
    }
    else
    {
        RememberRestoreBounds();
        setFullScreen(true);
    }
    if (auto* titleBar = FindTitleBar())
        titleBar->UpdateMaximiseButton();
}

int MainWindow::GetWindowControlAt(juce::Point<int> point) const
{
    int area = WindowFrame::AreaNone;
    if (auto* titleBar = FindTitleBar())
    {
        const auto local = titleBar->getLocalPoint(this, point);
        if (titleBar->getLocalBounds().contains(local))
            area = titleBar->GetWindowControlAt(local);
    }
    return WindowFrame::WindowControlAt({ getWidth(), getHeight() }, point,
                                        { useOwnTitleBar, isFullScreen(), isKioskMode() }, area);
}

void MainWindow::BeginCaptionDrag(const juce::MouseEvent& e)
{
    RememberRestoreBounds();
    // Presses on the logo or in a resize zone of the title bar do not move the window.
    draggingCaption = isDraggable() && ! isFullScreen()
                      && GetWindowControlAt(e.getEventRelativeTo(this).getPosition()) == WindowFrame::Caption;
    if (draggingCaption)
        dragger.startDraggingComponent(this, e);
}

void MainWindow::DragCaption(const juce::MouseEvent& e)
{
    if (draggingCaption)
        dragger.dragComponent(this, e, getConstrainer());
}

void MainWindow::EndCaptionDrag()
{
    draggingCaption = false;
    RememberRestoreBounds();
}

void MainWindow::UpdateMinimumSize()
{
    // New limits may move the window, which asks again.
    if (updatingLimits)
        return;
    const juce::ScopedValueSetter<bool> guard(updatingLimits, true);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        return;
    const int inset = FrameTopInset(*this);
    auto* constrainer = getConstrainer();
    const auto limits = WindowFrame::LimitsFor(display->userArea, inset, 1.0,
                                               constrainer != nullptr ? constrainer->getMaximumWidth() : 0x3fffffff,
                                               constrainer != nullptr ? constrainer->getMaximumHeight() : 0x3fffffff);
    setResizeLimits(limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

void MainWindow::closeButtonPressed()
{
    StoreWindowState();
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

juce::BorderSize<int> MainWindow::getBorderThickness()
{
    if (isUsingNativeTitleBar() || isKioskMode())
        return juce::BorderSize<int>(0);
    return juce::BorderSize<int>(isResizable() && ! isFullScreen() ? 2 : 1);
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    RememberRestoreBounds();
    if (isShowing())
        UpdateMinimumSize();
    if (auto* titleBar = FindTitleBar())
        titleBar->UpdateMaximiseButton();
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    RememberRestoreBounds();
}

void MainWindow::RememberRestoreBounds()
{
    if (! isFullScreen() && ! isMinimised())
        restoreBounds = getBounds();
}

PryxAppTitleBar* MainWindow::FindTitleBar() const
{
    std::function<PryxAppTitleBar*(juce::Component&)> find = [&find](juce::Component& c) -> PryxAppTitleBar* {
        if (auto* bar = dynamic_cast<PryxAppTitleBar*>(&c))
            return bar;
        for (auto* child : c.getChildren())
            if (auto* bar = find(*child))
                return bar;
        return nullptr;
    };
    auto* content = getContentComponent();
    return content != nullptr ? find(*content) : nullptr;
}
} // namespace pryx::View
