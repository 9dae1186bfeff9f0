#pragma once

#if defined(QMVIDEOENGINE_BUILD)
 #define QMVIDEOENGINE_API __attribute__((visibility("default")))
#else
 #define QMVIDEOENGINE_API
#endif

class IVideoFactory;

// The library's one entry point. Answers nullptr while no video back end is available.
extern "C" QMVIDEOENGINE_API IVideoFactory* GetVideoFactory();
