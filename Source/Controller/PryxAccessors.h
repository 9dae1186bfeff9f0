#pragma once

// How every subsystem reaches the top controller and its controllers. Valid between the
// application's initialise and shutdown; outside that, and for a controller that does not
// exist (yet), they answer null. They never create anything.
namespace pryx
{
class PryxController;
class IAppController;
class ViewController;
class ModelController;
class ZBXController;
class TrackController;
class ClipController;
class EngineController;
class PlaybackController;
class PluginController;
class SelectionController;
class Transport;

PryxController* GetPryxController();
IAppController* GetAppController();
ViewController* GetViewController();
ModelController* GetModelController();
ZBXController* GetZBXController();
TrackController* GetTrackController();
ClipController* GetClipController();
EngineController* GetEngineController();
PlaybackController* GetPlaybackController();
PluginController* GetPluginController();
SelectionController* GetSelectionController();
Transport* GetTransport();
} // namespace pryx
