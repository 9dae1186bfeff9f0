#include "PryxShared/View/Utils/IDpi.h"

namespace pz::View::Utils
{
namespace
{
class DefaultDpi final : public IDpi
{
public:
    int32_t GetDpi() const override { return 96; }
    Border ScaleBorder(const std::optional<Border>& border) const override { return border.value_or(Border {}); }
    Border ScaleBorder(const Border& border) const override { return border; }
    double ScaleLength(double length) const override { return length; }
    int ScalePixels(int pixels) const override { return pixels; }
};
} // namespace

const IDpi& IDpi::GetDefault()
{
    static const DefaultDpi instance;
    return instance;
}
} // namespace pz::View::Utils
