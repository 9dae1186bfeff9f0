// Saving projects and templates: where a document is written, under which file, and what
// happens to the files around it.
#include "Controller/ModelController.h"

#include "Config/IAppConfig.h"
#include "Controller/Document/ProjectBackups.h"
#include "Controller/Document/SaveTemporaries.h"
#include "Controller/PryxController.h"
#include "Controller/UserPrompts.h"
#include "Controller/ViewController.h"
#include "Engine/Source/DeviceManager.h"
#include "Model/AudioTrack.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"
#include "Model/PryxDocument.h"
#include "Notifications/AppNotificationController.h"
#include "UlvoPersistTOC.h"

#include <set>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Controller/ModelControllerSave";

enum class SaveKind
{
    Project,
    ProjectTemplate,
    TrackTemplate
};

SaveKind Classify(const juce::File& file)
{
    auto* config = GetAppConfig();
    if (file.hasFileExtension(config->GetProjectTemplateExtension()))
        return SaveKind::ProjectTemplate;
    if (file.hasFileExtension(config->GetTrackTemplateExtension()))
        return SaveKind::TrackTemplate;
    return SaveKind::Project;
}

juce::String FromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

// A stored path as a file; nothing for a text that is not an absolute path.
juce::File AsFile(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

// One path component of an outside name, or empty when none is left or it climbs.
juce::String LegalComponent(const juce::String& name)
{
    const juce::String legal = juce::File::createLegalFileName(name.fromLastOccurrenceOf("/", false, false)
                                                                   .fromLastOccurrenceOf("\\", false, false))
                                   .trim();
    return legal == "." || legal == ".." ? juce::String() : legal;
}

// A copy that reaches its name only once it is complete.
bool CopyInto(const juce::File& source, const juce::File& target)
{
    const juce::File temporary = SaveTemporaries::MakeCopyingFile(target);
    if (!source.copyFileTo(temporary))
    {
        temporary.deleteFile();
        return false;
    }
    if (!temporary.replaceFileIn(target))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

// The clips' media lies in the project's media folder under their file names; a save into
// another folder takes the files along, so the saved project finds them when it is opened.
void CopyClipMedia(const Project& project, const juce::File& from, const juce::File& to)
{
    if (from == juce::File() || to == juce::File() || from == to || !from.isDirectory())
        return;
    if (!to.isDirectory() && !to.createDirectory().wasOk())
        return;
    for (const auto& name : SaveTemporaries::CollectClipFileNames(project))
    {
        const juce::File source = from.getChildFile(name);
        const juce::File target = to.getChildFile(name);
        // Names are one component already; a name that would leave the folder is not followed.
        if (source.getParentDirectory() != from || target.getParentDirectory() != to)
            continue;
        if (source.existsAsFile() && !target.exists() && !CopyInto(source, target))
            pz::Error::LogResult(pz::Result_NotWriteable, SourcePath, "CopyClipMedia", __LINE__);
    }
}
} // namespace

pz::Result ModelController::Save()
{
    if (document == nullptr)
        return pz::Result_Error;
    juce::File file = document->getFile();
    if (file != juce::File())
        file = file.withFileExtension(GetAppConfig()->GetProjectFileExtension());
    return SaveModel(file, document.get());
}

pz::Result ModelController::SaveAs()
{
    if (document == nullptr)
        return pz::Result_Error;
    return SaveModel({}, document.get());
}

pz::Result ModelController::SaveModel(const juce::File& file, PryxDocument* documentToSave)
{
    savingCount.fetch_add(1);
    struct SavingScope
    {
        std::atomic<int32_t>& count;
        ~SavingScope() { count.fetch_sub(1); }
    } savingScope { savingCount };

    if (documentToSave == nullptr || documentToSave->GetProject() == nullptr)
        return pz::Result_Error;
    Project& project = *documentToSave->GetProject();
    auto& attributes = project.GetAttributes();
    auto* config = GetAppConfig();
    const juce::Uuid projectId = attributes.GetProjectUuid();
    const SaveKind kind = Classify(file);

    // Templates are stored with a save count of 0; the project keeps its own count.
    const int32_t rememberedCount = attributes.GetNumber4();
    attributes.SetNumber4(kind == SaveKind::Project ? rememberedCount + 1 : 0);

    if (auto* devices = DeviceManager::GetExistingInstance())
    {
        attributes.SetText3(devices->GetDeviceName(true).toStdString());
        attributes.SetText2(devices->GetDeviceName(false).toStdString());
    }

    juce::File target = file;
    if (!ChooseSaveFile(*documentToSave, target))
    {
        attributes.SetNumber4(rememberedCount);
        return pz::Result_Error;
    }

    const std::string previousPath = attributes.GetPath();
    const juce::File previousFile = documentToSave->getFile();
    const juce::String previousAudioFolder = project.GetAudioFolder();
    const juce::File previousPreview = AsFile(GetMediaFile(projectId, previousFile.getFullPathName(), {}));
    const juce::File previousImage = AsFile(FromUtf8(attributes.GetIconPath()));
    const bool targetExisted = target.existsAsFile();
    const bool wasChanged = documentToSave->hasChangedSinceSaved();

    attributes.SetPath(target.getFullPathName(), true);
    const auto saved = documentToSave->saveAs(target, false, false, false, false);

    if (saved != juce::FileBasedDocument::savedOk)
    {
        // A failed save changes nothing: the project keeps its path, media folder and count.
        attributes.SetNumber4(rememberedCount);
        attributes.SetPath(FromUtf8(previousPath), true);
        project.SetAudioFolder(previousAudioFolder);
        if (saved == juce::FileBasedDocument::failedToWriteToFile)
            ReportSaveFailure(project, target);
        return pz::Result_Error;
    }

    const juce::File written = documentToSave->getFile();
    const juce::File mediaFolder = AsFile(project.GetAudioFolder());
    CopyClipMedia(project, AsFile(previousAudioFolder), mediaFolder);
    // What an earlier run killed while saving here left behind.
    SaveTemporaries::RemoveStale(written, project);

    if (kind != SaveKind::TrackTemplate)
    {
        const juce::File image = AsFile(FromUtf8(attributes.GetIconPath()));
        if (image != previousImage && image != juce::File() && previousImage.existsAsFile())
            previousImage.copyFileTo(image);
    }

    if (previousPreview != juce::File() && written != juce::File() && !written.isDirectory())
    {
        const juce::File preview = AsFile(GetMediaFile(projectId, written.getFullPathName(), previousPreview.getFileExtension()));
        if (preview != juce::File() && preview != previousPreview && previousPreview.existsAsFile())
            previousPreview.copyFileTo(preview);
    }

    if (kind == SaveKind::ProjectTemplate)
    {
        // The open project stays bound to its own file and folders.
        attributes.SetPath(FromUtf8(previousPath), true);
        project.SetAudioFolder(previousAudioFolder);
        documentToSave->setFile(previousFile);
    }
    if (kind != SaveKind::Project)
    {
        attributes.SetNumber4(rememberedCount);
        // Writing a template saves none of the open project's changes: they stay to be saved.
        documentToSave->setChangedFlag(wasChanged);
        return pz::Result_Success;
    }

    // A stale mixdown named after the project goes, unless a clip plays it (a take recorded on a
    // track named like the project is that file).
    const juce::String mixdownName = written.getFileNameWithoutExtension() + "." + config->GetDefaultAudioFileExtension();
    const juce::File mixdown = mediaFolder != juce::File() ? mediaFolder.getChildFile(mixdownName) : juce::File();
    if (mixdown.existsAsFile() && SaveTemporaries::CollectClipFileNames(project).count(mixdownName) == 0)
        mixdown.deleteFile();

    if (config->GetEnableProjectBackups() && targetExisted && written == target
        && !ProjectBackups::WriteBackup(written, config->GetProjectFileExtension()))
    {
        // The project file itself is saved; the save still counts as failed, so it is said.
        documentToSave->setChangedFlag(true);
        ReportSaveFailure(project, target);
        return pz::Result_Error;
    }

    if (documentToSave == document.get())
        SetChangedFlag(false);
    else
        documentToSave->setChangedFlag(false);
    if (auto* views = owner.GetViewController())
        views->SetViewStateModified(false);

    Broadcast(EControllerHint_ProjectSaved);
    config->SetLastProjectPath(written.getFullPathName().toStdString());
    config->SetLastProjectUuid(projectId);
    config->Save();
    config->AddRecentFile(written.getFullPathName().toStdString());
    return pz::Result_Success;
}

void ModelController::ReportSaveFailure(const Project& project, const juce::File& target)
{
    const juce::String name = FromUtf8(project.GetAttributes().GetName());
    pz::Error::LogResult(pz::Result_NotWriteable, SourcePath, "SaveModel", __LINE__);
    auto* notices = owner.GetAppNotificationController();
    if (notices == nullptr)
        return;
    auto notice = notices->CreateNotification();
    notice->SetTitle("Error writing to file");
    notice->SetMessage("An error occurred while trying to save " + name + " to the file " + target.getFullPathName());
    notices->PostNotification(notice, true, false);
}

bool ModelController::ChooseSaveFile(PryxDocument& documentToSave, juce::File& file)
{
    auto* config = GetAppConfig();
    const juce::String templateExtension = config->GetProjectTemplateExtension();
    const juce::String trackTemplateExtension = config->GetTrackTemplateExtension();
    const juce::String interchangeExtension = config->GetInterchangeFileExtension();
    const bool isTemplate = file.hasFileExtension(templateExtension);
    const bool isTrackTemplate = file.hasFileExtension(trackTemplateExtension);
    const bool isInterchange = file.hasFileExtension(interchangeExtension);
    const bool ordinary = !isTemplate && !isTrackTemplate;

    const juce::File folder = file.getParentDirectory();
    const bool isBackupCopy = file.existsAsFile() && folder.getFileName() == "Backups" && !folder.getChildFile("Audio").isDirectory();
    const auto& attributes = documentToSave.GetProject()->GetAttributes();
    const bool forced = isInterchange || isBackupCopy || attributes.GetNumber4() <= 1;

    if (file.getFileNameWithoutExtension() == "*")
        file = juce::File();
    if (file != juce::File() && !(forced && ordinary))
        return true;

    const juce::String extension = isTemplate        ? templateExtension
                                 : isTrackTemplate   ? trackTemplateExtension
                                 : isInterchange     ? interchangeExtension
                                                     : config->GetProjectFileExtension();
    const juce::String pattern = extension.isEmpty() ? juce::String("*") : "*." + extension;

    const juce::File projectPath = AsFile(FromUtf8(attributes.GetPath()));
    juce::String title;
    juce::File start;
    if (ordinary)
    {
        title = isInterchange ? "Save Quarlon Interchange Format" : "Save Project As";
        start = projectPath != juce::File() ? projectPath.withFileExtension(extension) : juce::File(config->GetProjectsFolder(true));
    }
    else
    {
        title = isTemplate ? "Save Project Template" : "Save Track Template";
        const juce::File templates(isTemplate ? config->GetProjectTemplatesFolder(false) : config->GetTrackTemplatesFolder(false));
        const juce::String base = projectPath.getFileNameWithoutExtension();
        start = projectPath != juce::File() && base.isNotEmpty()
                  ? templates.getChildFile(base).getChildFile(base).withFileExtension(extension)
                  : templates;
    }

    juce::File createdFolder;
    const juce::File startFolder = start.getParentDirectory();
    if (start != juce::File() && !startFolder.isDirectory() && startFolder.createDirectory().wasOk())
        createdFolder = startFolder;

    const juce::File chosen = GetUserPrompts().ChooseFileToSave(title, start, pattern);
    if (chosen == juce::File())
    {
        // Only the empty folder made for the dialog goes.
        if (createdFolder != juce::File())
            createdFolder.deleteFile();
        return false;
    }
    if (createdFolder != juce::File() && chosen.getParentDirectory() != createdFolder)
        createdFolder.deleteFile();
    file = chosen.withFileExtension(extension);
    return true;
}

pz::Result ModelController::SaveProjectTemplate(const juce::String& name)
{
    if (document == nullptr)
        return pz::Result_Error;
    auto* config = GetAppConfig();
    const juce::String extension = config->GetProjectTemplateExtension();
    const juce::File templates(config->GetProjectTemplatesFolder(false));
    if (name.isEmpty())
        return SaveModel(templates.getChildFile("*." + extension), document.get());
    // The name may come from a script: it names one folder inside the templates folder.
    const juce::String legal = LegalComponent(name);
    const juce::String base = legal.isEmpty() ? juce::String() : LegalComponent(juce::File("/").getChildFile(legal).getFileNameWithoutExtension());
    if (base.isEmpty())
        return pz::Result_Param;
    return SaveModel(templates.getChildFile(base).getChildFile(base + "." + extension), document.get());
}

pz::Result ModelController::ExportInterchangeFile()
{
    // The interchange writer belongs to the online-project controller, which does not write one yet.
    pz::Error::LogResult(pz::Result_NotImpl, SourcePath, "ExportInterchangeFile", __LINE__);
    return pz::Result_NotImpl;
}

juce::String ModelController::MakeDocumentFile(const juce::String& name, bool unique)
{
    if ((document == nullptr && stagedDocument == nullptr) || name.isEmpty())
        return {};
    auto* config = GetAppConfig();
    const juce::String legal = LegalComponent(name);
    if (legal.isEmpty())
        return {};
    const juce::File projects(config->GetProjectsFolder(true));
    juce::File candidate = projects.getChildFile(legal);
    if (unique && candidate.exists())
        candidate = PryxDocument::MakeUniqueFile(candidate, projects);
    const juce::String result =
        candidate.getChildFile(candidate.getFileNameWithoutExtension() + "." + config->GetProjectFileExtension()).getFullPathName();
    SetDocumentFile(result);
    return result;
}

juce::String ModelController::GetMediaFile(const juce::Uuid& id, const juce::String& documentFile, const juce::String& extension) const
{
    const juce::File file = AsFile(documentFile);
    if (id.isNull() || file == juce::File())
        return {};
    return FindMediaFile(file.getParentDirectory().getChildFile("Audio"), id, extension).getFullPathName();
}

juce::File ModelController::GetProjectPreviewFile() const
{
    const PryxDocument* source = stagedDocument != nullptr ? stagedDocument.get() : document.get();
    const Project* project = source != nullptr ? source->GetProject() : nullptr;
    const Project* current = GetProject();
    const juce::Uuid id = current != nullptr ? current->GetAttributes().GetProjectUuid() : juce::Uuid::null();
    const juce::File folder = project != nullptr ? AsFile(project->GetAudioFolder()) : juce::File();
    if (folder == juce::File())
        return {};
    return FindMediaFile(folder, id, {});
}

juce::File ModelController::FindMediaFile(const juce::File& folder, const juce::Uuid& id, const juce::String& extension)
{
    const juce::String base = id.toDashedString();
    juce::String chosen = extension.trimCharactersAtStart(".");
    if (chosen.isEmpty())
    {
        chosen = "mp3";
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
        {
            const juce::String fileName = entry.getFile().getFileName();
            if (fileName.startsWith(base + "."))
            {
                chosen = fileName.fromLastOccurrenceOf(".", false, false);
                break;
            }
        }
    }
    return folder.getChildFile(base + "." + chosen);
}

pz::Result ModelController::ReadProjectAttributes(const juce::File& file, std::shared_ptr<ProjectAttributes>& attributes)
{
    attributes = Project::CreateStandaloneAttributes();
    if (file == juce::File())
        return pz::Result_Success;
    if (!file.existsAsFile())
        return pz::Result_NotFound;

    pz::Result open = pz::Result_Error;
    pz::UlvoPersist::UlvoFileStreamTOC stream(file, false, pz::UlvoPersist::MakeChunkId("docu"), &open);
    if (open != pz::Result_Success)
        return open;
    pz::UlvoPersist::UlvoDocCompatibility stored;
    uint64_t offset = 0;
    if (stream.GetTOC().Find(stored.GetChunkId(), 0, &offset) != pz::Result_Success
        || stored.LoadInstance(&stream, 0, false) != pz::Result_Success)
        return pz::Result_Error;
    const auto own = pz::UlvoPersist::UlvoDocCompatibility::MakeCurrent({}, {});
    if (stored.CheckCompatible(own) != pz::Result_Success)
        return pz::Result_Error;
    if (stream.GetTOC().Find(attributes->GetChunkId(), 0, &offset) != pz::Result_Success)
        return pz::Result_Error;
    const pz::Result read = attributes->LoadInstance(&stream, 0, false);
    attributes->SetPath(file.getFullPathName(), true);
    return read;
}
} // namespace pryx
