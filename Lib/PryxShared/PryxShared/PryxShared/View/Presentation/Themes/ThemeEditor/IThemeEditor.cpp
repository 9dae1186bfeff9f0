#include "PryxShared/View/Presentation/Themes/ThemeEditor/IThemeEditor.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
IThemeEditor* current = nullptr;
}

IThemeEditor* IThemeEditor::GetCurrent() noexcept
{
    return current;
}

void IThemeEditor::SetCurrent(IThemeEditor* editor) noexcept
{
    current = editor;
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
