#include "View/ProjectPicture.h"

#include "Config/IAppConfig.h"
#include "Model/ProjectAttributes.h"
#include "Model/TrackImageCache.h"

namespace pryx::View
{
namespace
{
juce::Image LoadPictureFile(const juce::String& path)
{
    // A relative path would name a file in whatever folder the program runs in.
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return {};
    const juce::File file(path);
    return file.existsAsFile() ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
}

// A head and shoulders on a disc, for users without a picture of their own.
constexpr char defaultProfileSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">"
    "<circle cx=\"100\" cy=\"100\" r=\"100\" fill=\"#8a8a8a\"/>"
    "<circle cx=\"100\" cy=\"78\" r=\"36\" fill=\"#e0e0e0\"/>"
    "<path d=\"M34 172c10-34 36-52 66-52s56 18 66 52a100 100 0 0 1-132 0z\" fill=\"#e0e0e0\"/></svg>";

std::shared_ptr<juce::Drawable> FindCoverArt(int32_t choice)
{
    if (choice < FirstCoverArtChoice || choice > LastCoverArtChoice)
        return nullptr;
    auto* cache = TrackImageCache::getInstance();
    return cache != nullptr ? cache->GetIcon(choice - FirstCoverArtChoice) : nullptr;
}
} // namespace

juce::Image GetDefaultProfilePicture()
{
    const auto xml = juce::parseXML(juce::String(defaultProfileSvg));
    const auto drawable = xml != nullptr ? juce::Drawable::createFromSVG(*xml) : nullptr;
    return drawable != nullptr ? RenderCoverArt(*drawable) : juce::Image();
}

juce::Image GetProfilePicture()
{
    const auto file = GetProfilePictureFile();
    if (file != juce::File() && file.existsAsFile())
        if (auto picture = juce::ImageFileFormat::loadFrom(file); picture.isValid())
            return picture;
    return GetDefaultProfilePicture();
}

juce::File GetProfilePictureFile()
{
    auto* config = GetAppConfig();
    if (config == nullptr)
        return {};
    const auto userName = config->GetUserName();
    if (userName.empty())
        return {};
    const juce::String folder(juce::CharPointer_UTF8(config->GetUserImagesFolder(userName).c_str()));
    if (folder.isEmpty() || !juce::File::isAbsolutePath(folder))
        return {};
    return juce::File(folder).getChildFile("ProfileImage.png");
}

juce::Image RenderCoverArt(const juce::Drawable& drawable)
{
    juce::Image image(juce::Image::ARGB, CoverArtSize, CoverArtSize, true);
    juce::Graphics g(image);
    drawable.drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}

juce::Image ProjectPicture(const ProjectAttributesRecord& record, int32_t choice, bool withFallback)
{
    switch (choice)
    {
        case 1: return LoadPictureFile(record.snapshotPath);
        case 2: return GetProfilePicture();
        case 3:
            if (record.iconPath.existsAsFile())
                return juce::ImageFileFormat::loadFrom(record.iconPath);
            break;
        default:
            if (choice >= FirstCoverArtChoice && choice <= LastCoverArtChoice)
            {
                const auto drawable = FindCoverArt(choice);
                return drawable != nullptr ? RenderCoverArt(*drawable) : juce::Image();
            }
            break;
    }
    if (!withFallback)
        return {};
    if (auto profile = GetProfilePicture(); profile.isValid())
        return profile;
    return LoadPictureFile(record.snapshotPath);
}

juce::Image ProjectImageFor(const ProjectAttributesRecord& record, int32_t choice)
{
    const auto drawable = FindCoverArt(choice);
    return drawable != nullptr ? RenderDisplayCoverArt(*drawable) : ProjectPicture(record, choice, true);
}

juce::Image RenderDisplayCoverArt(const juce::Drawable& drawable)
{
    // The art is drawn for light rows; on the toolbar its dark placeholder colours turn grey.
    auto copy = drawable.createCopy();
    copy->replaceColour(juce::Colour(0xffff00ffu), juce::Colour(0x00000000u));
    copy->replaceColour(juce::Colour(0xff123456u), juce::Colour(0xffc0c0c0u));
    copy->replaceColour(juce::Colour(0x80123456u), juce::Colour(0x80c0c0c0u));
    copy->replaceColour(juce::Colour(0xff000000u), juce::Colour(0xffc0c0c0u));
    return RenderCoverArt(*copy);
}
} // namespace pryx::View
