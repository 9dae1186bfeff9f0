#include "IVideoFactory.h"

extern "C" IVideoFactory* GetVideoFactory()
{
    return nullptr;
}
