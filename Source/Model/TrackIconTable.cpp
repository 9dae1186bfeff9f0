#include "Model/TrackIconTable.h"

namespace pryx
{
namespace
{
// Black is the placeholder the themed image turns into the icon colour; the invisible rectangle
// fixes each icon's bounds whatever its shapes cover.
#define PRYX_ICON_OPEN(w, h, stroke)                                                                                   \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" #w "\" height=\"" #h "\" viewBox=\"0 0 " #w " " #h "\">"     \
    "<rect width=\"" #w "\" height=\"" #h "\" opacity=\"0\"/>"                                                       \
    "<g fill=\"none\" stroke=\"#000\" stroke-width=\"" #stroke "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
#define PRYX_ICON16 PRYX_ICON_OPEN(16, 16, 1.5)
#define PRYX_ICON48 PRYX_ICON_OPEN(48, 48, 2.5)
#define PRYX_ICON_CLOSE "</g></svg>"

// Shapes drawn filled inside the stroked group.
#define FILLED " fill=\"#000\" stroke=\"none\" "

constexpr char pianoKeyboard[] = PRYX_ICON48
    "<rect x=\"5\" y=\"12\" width=\"38\" height=\"24\" rx=\"2\"/>"
    "<path d=\"M12.6 24v12M20.2 24v12M27.8 24v12M35.4 24v12\"/>"
    "<path" FILLED "d=\"M9.6 12h4v12h-4zM17.2 12h4v12h-4zM26.8 12h4v12h-4zM34.4 12h4v12h-4z\"/>" PRYX_ICON_CLOSE;

constexpr char oneShot[] = PRYX_ICON16 "<path d=\"M2 8h8M7.5 5l3 3-3 3M13.5 3v10\"/>" PRYX_ICON_CLOSE;

constexpr char loopSmall[] = PRYX_ICON16
    "<path d=\"M3 8.5a5 5 0 0 1 8.5-3.6M13 7.5a5 5 0 0 1-8.5 3.6\"/><path d=\"M12 2v3.2H8.8M4 14v-3.2h3.2\"/>"
    PRYX_ICON_CLOSE;

constexpr char bass[] = PRYX_ICON48
    "<path d=\"M17 26c-4-3-11-1-11 7 0 7 6 11 12 10 5-1 6-5 9-6 3-1 4-4 1-7-2-2-3-3-5-2z\"/>"
    "<path d=\"M21 30L41 8\"/><path d=\"M39 6l4 4\"/><circle cx=\"16\" cy=\"35\" r=\"2\"/>" PRYX_ICON_CLOSE;

constexpr char drumKit[] = PRYX_ICON48
    "<circle cx=\"24\" cy=\"30\" r=\"10\"/><circle cx=\"24\" cy=\"30\" r=\"3\"/>"
    "<ellipse cx=\"9\" cy=\"24\" rx=\"6\" ry=\"2.5\"/><path d=\"M3 24v6c0 1.4 2.7 2.5 6 2.5s6-1.1 6-2.5v-6\"/>"
    "<path d=\"M33 12h12M39 12v30M9 32.5V42M6 42h6M36 42h6\"/>" PRYX_ICON_CLOSE;

constexpr char electricGuitar[] = PRYX_ICON48
    "<path d=\"M14 24l-6-4 2 9c-4 3-5 9-1 12s10 2 12-2l9 2-4-6 3-4-6-1 2-6z\"/>"
    "<path d=\"M20 28L40 8\"/><path d=\"M38 6l4 4\"/><path d=\"M13 35l4-4M16 38l4-4\"/>" PRYX_ICON_CLOSE;

constexpr char mixer[] = PRYX_ICON48
    "<path d=\"M12 6v36M24 6v36M36 6v36\"/>"
    "<rect x=\"8\" y=\"26\" width=\"8\" height=\"5\" rx=\"1\"" FILLED "/>"
    "<rect x=\"20\" y=\"12\" width=\"8\" height=\"5\" rx=\"1\"" FILLED "/>"
    "<rect x=\"32\" y=\"20\" width=\"8\" height=\"5\" rx=\"1\"" FILLED "/>" PRYX_ICON_CLOSE;

constexpr char pads[] = PRYX_ICON16
    "<g" FILLED "><rect x=\"2\" y=\"2\" width=\"5\" height=\"5\" rx=\"1\"/><rect x=\"9\" y=\"2\" width=\"5\" height=\"5\" rx=\"1\"/>"
    "<rect x=\"2\" y=\"9\" width=\"5\" height=\"5\" rx=\"1\"/><rect x=\"9\" y=\"9\" width=\"5\" height=\"5\" rx=\"1\"/></g>"
    PRYX_ICON_CLOSE;

constexpr char saxophone[] = PRYX_ICON48
    "<path d=\"M30 4l-4 4v24c0 6-4 9-8 9s-7-3-7-7v-4l5-3\"/><path d=\"M11 27l-4-2 3 8\"/>"
    "<path d=\"M34 4h-6\"/><circle cx=\"26\" cy=\"14\" r=\"1.5\"" FILLED "/><circle cx=\"26\" cy=\"20\" r=\"1.5\"" FILLED "/>"
    "<circle cx=\"26\" cy=\"26\" r=\"1.5\"" FILLED "/>" PRYX_ICON_CLOSE;

constexpr char star[] = PRYX_ICON16
    "<path" FILLED "d=\"M8 1.2l2.1 4.4 4.8.6-3.5 3.3.9 4.8L8 12l-4.3 2.3.9-4.8-3.5-3.3 4.8-.6z\"/>" PRYX_ICON_CLOSE;

constexpr char violin[] = PRYX_ICON48
    "<path d=\"M24 20c-3 0-7 1-7 5 0 2 2 3 2 4s-3 2-3 6c0 5 4 8 8 8s8-3 8-8c0-4-3-5-3-6s2-2 2-4c0-4-4-5-7-5z\"/>"
    "<path d=\"M24 20V5M22 5h4M21 31c0 2 .6 3 0 4M27 31c0 2-.6 3 0 4M24 28v10\"/><path d=\"M36 8L12 44\"/>" PRYX_ICON_CLOSE;

constexpr char effects[] = PRYX_ICON16
    "<path" FILLED "d=\"M6 1.5l1.3 3.7L11 6.5 7.3 7.8 6 11.5 4.7 7.8 1 6.5l3.7-1.3zM12 9l.7 1.8 1.8.7-1.8.7L12 14l-.7-1.8-1.8-.7 1.8-.7z\"/>"
    PRYX_ICON_CLOSE;

constexpr char send[] = PRYX_ICON16
    "<rect x=\"2\" y=\"6\" width=\"8\" height=\"8\" rx=\"1\"/><path d=\"M7 9l7-7M9.5 2H14v4.5\"/>" PRYX_ICON_CLOSE;

constexpr char speakerSmall[] = PRYX_ICON16
    "<path" FILLED "d=\"M2 6h3l4-3.5v11L5 10H2z\"/><path d=\"M11 5.5a3.5 3.5 0 0 1 0 5M12.8 3.5a6 6 0 0 1 0 9\"/>"
    PRYX_ICON_CLOSE;

constexpr char folderClosed[] = PRYX_ICON48
    "<path d=\"M5 12a2 2 0 0 1 2-2h10l4 4h20a2 2 0 0 1 2 2v22a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2z\"/><path d=\"M5 19h38\"/>"
    PRYX_ICON_CLOSE;

constexpr char amp[] = PRYX_ICON48
    "<rect x=\"5\" y=\"8\" width=\"38\" height=\"32\" rx=\"2\"/><path d=\"M5 16h38\"/><circle cx=\"24\" cy=\"28\" r=\"8\"/>"
    "<circle cx=\"11\" cy=\"12\" r=\"1.2\"" FILLED "/><circle cx=\"17\" cy=\"12\" r=\"1.2\"" FILLED "/>"
    "<circle cx=\"23\" cy=\"12\" r=\"1.2\"" FILLED "/><path d=\"M9 40v3M39 40v3\"/>" PRYX_ICON_CLOSE;

constexpr char cable[] = PRYX_ICON48
    "<path d=\"M30 10h8v6h-8zM38 12h6M38 14h6M30 13h-4c-10 0-8 12-16 12-5 0-6 5-6 9\"/><path d=\"M4 34h4v8H4z\"/>"
    PRYX_ICON_CLOSE;

constexpr char cd[] = PRYX_ICON48
    "<circle cx=\"24\" cy=\"24\" r=\"19\"/><circle cx=\"24\" cy=\"24\" r=\"6\"/><circle cx=\"24\" cy=\"24\" r=\"1.5\"/>"
    "<path d=\"M13 17a13 13 0 0 1 6-5M35 31a13 13 0 0 1-6 5\"/>" PRYX_ICON_CLOSE;

constexpr char drumMachine[] = PRYX_ICON48
    "<rect x=\"4\" y=\"8\" width=\"40\" height=\"32\" rx=\"2\"/><rect x=\"8\" y=\"12\" width=\"14\" height=\"6\"/>"
    "<g" FILLED "><rect x=\"8\" y=\"22\" width=\"6\" height=\"6\" rx=\"1\"/><rect x=\"17\" y=\"22\" width=\"6\" height=\"6\" rx=\"1\"/>"
    "<rect x=\"26\" y=\"22\" width=\"6\" height=\"6\" rx=\"1\"/><rect x=\"35\" y=\"22\" width=\"6\" height=\"6\" rx=\"1\"/>"
    "<rect x=\"8\" y=\"30\" width=\"6\" height=\"6\" rx=\"1\"/><rect x=\"17\" y=\"30\" width=\"6\" height=\"6\" rx=\"1\"/>"
    "<rect x=\"26\" y=\"30\" width=\"6\" height=\"6\" rx=\"1\"/><rect x=\"35\" y=\"30\" width=\"6\" height=\"6\" rx=\"1\"/></g>"
    "<circle cx=\"30\" cy=\"15\" r=\"2\"/><circle cx=\"37\" cy=\"15\" r=\"2\"/>" PRYX_ICON_CLOSE;

constexpr char cymbals[] = PRYX_ICON48
    "<path d=\"M4 16c6-4 14-4 20 0-6 2-14 2-20 0zM24 24c6-4 14-4 20 0-6 2-14 2-20 0z\"/>"
    "<path d=\"M14 16v26M34 24v18M10 42h8M30 42h8\"/>" PRYX_ICON_CLOSE;

constexpr char hiHat[] = PRYX_ICON48
    "<path d=\"M8 12c8-4 24-4 32 0-8 2-24 2-32 0zM8 18c8 2 24 2 32 0-8-4-24-4-32 0z\"/>"
    "<path d=\"M24 8v34M16 42l8-6 8 6M24 42v2\"/>" PRYX_ICON_CLOSE;

constexpr char kickDrum[] = PRYX_ICON48
    "<circle cx=\"24\" cy=\"23\" r=\"16\"/><circle cx=\"24\" cy=\"23\" r=\"6\"/><path d=\"M12 35l-4 8M36 35l4 8\"/>"
    "<path d=\"M24 7v-3\"/>" PRYX_ICON_CLOSE;

constexpr char snareDrum[] = PRYX_ICON48
    "<ellipse cx=\"24\" cy=\"24\" rx=\"16\" ry=\"5\"/><path d=\"M8 24v12c0 3 7 5 16 5s16-2 16-5V24\"/>"
    "<path d=\"M14 28v11M24 29v12M34 28v11M10 6l14 14M38 6L24 20\"/>" PRYX_ICON_CLOSE;

constexpr char toms[] = PRYX_ICON48
    "<ellipse cx=\"14\" cy=\"16\" rx=\"10\" ry=\"3.5\"/><path d=\"M4 16v12c0 2 4.5 3.5 10 3.5S24 30 24 28V16\"/>"
    "<ellipse cx=\"34\" cy=\"22\" rx=\"10\" ry=\"3.5\"/><path d=\"M24 28c2 1 5 1.5 10 1.5 5.5 0 10-1.5 10-3.5v8c0 2-4.5 3.5-10 3.5S24 36 24 34V22\"/>"
    "<path d=\"M24 38v6\"/>" PRYX_ICON_CLOSE;

constexpr char wind[] = PRYX_ICON48
    "<path d=\"M21 4h6M22 4v30l-5 9h14l-5-9V4\"/><circle cx=\"24\" cy=\"12\" r=\"1.5\"" FILLED "/>"
    "<circle cx=\"24\" cy=\"18\" r=\"1.5\"" FILLED "/><circle cx=\"24\" cy=\"24\" r=\"1.5\"" FILLED "/>"
    "<circle cx=\"24\" cy=\"30\" r=\"1.5\"" FILLED "/>" PRYX_ICON_CLOSE;

constexpr char folderOpen[] = PRYX_ICON48
    "<path d=\"M5 38V12a2 2 0 0 1 2-2h10l4 4h16a2 2 0 0 1 2 2v5\"/><path d=\"M5 38l6-15a2 2 0 0 1 2-1h30l-6 16z\"/>"
    PRYX_ICON_CLOSE;

constexpr char acousticGuitar[] = PRYX_ICON48
    "<path d=\"M22 22c-2-4-10-4-12 1-1 2 0 4-2 6-4 4-3 10 1 13s9 3 12-1c2-2 4-1 6-2 5-2 5-10 1-12-2-1-3-2-6-5z\"/>"
    "<circle cx=\"19\" cy=\"31\" r=\"3.5\"/><path d=\"M21 29L40 10\"/><path d=\"M38 8l4 4M12 38l4-4\"/>" PRYX_ICON_CLOSE;

constexpr char harp[] = PRYX_ICON48
    "<path d=\"M12 42V6c8 0 10 8 18 10 6 2 8 4 8 8L12 42z\"/><path d=\"M10 42h6\"/>"
    "<path d=\"M17 9v29M22 12v22M27 15v15M32 17v10\"/>" PRYX_ICON_CLOSE;

constexpr char headphones[] = PRYX_ICON48
    "<path d=\"M8 30v-6a16 16 0 0 1 32 0v6\"/><rect x=\"6\" y=\"28\" width=\"8\" height=\"13\" rx=\"2\"/>"
    "<rect x=\"34\" y=\"28\" width=\"8\" height=\"13\" rx=\"2\"/>" PRYX_ICON_CLOSE;

constexpr char loop[] = PRYX_ICON48
    "<path d=\"M9 26a15 15 0 0 1 26-11M39 22a15 15 0 0 1-26 11\"/><path d=\"M36 6v10H26M12 42V32h10\"/>" PRYX_ICON_CLOSE;

constexpr char metronome[] = PRYX_ICON48
    "<path d=\"M19 5h10l9 37H10z\"/><path d=\"M10 32h28M24 32L34 9\"/><rect x=\"27\" y=\"15\" width=\"5\" height=\"4\" rx=\"1\"" FILLED
    "transform=\"rotate(23 29.5 17)\"/>" PRYX_ICON_CLOSE;

constexpr char micDynamic[] = PRYX_ICON48
    "<circle cx=\"30\" cy=\"16\" r=\"10\"/><path d=\"M22 12l12 12M26 8l12 12M23 20l9-9\"/>"
    "<path d=\"M23 23L9 40a2 2 0 0 0 3 3l17-13\"/>" PRYX_ICON_CLOSE;

constexpr char micCondenser[] = PRYX_ICON48
    "<rect x=\"18\" y=\"4\" width=\"12\" height=\"22\" rx=\"6\"/><path d=\"M18 11h12M18 16h12M18 21h12\"/>"
    "<path d=\"M13 18v2a11 11 0 0 0 22 0v-2M24 31v11M16 43h16\"/>" PRYX_ICON_CLOSE;

constexpr char notation[] = PRYX_ICON48
    "<path d=\"M4 12h40M4 18h40M4 24h40M4 30h40M4 36h40\"/>"
    "<g" FILLED "><ellipse cx=\"17\" cy=\"33\" rx=\"4\" ry=\"3\"/><ellipse cx=\"31\" cy=\"27\" rx=\"4\" ry=\"3\"/></g>"
    "<path d=\"M21 33V8l14-3v22\"/>" PRYX_ICON_CLOSE;

constexpr char grandPiano[] = PRYX_ICON48
    "<path d=\"M8 40V12c0-5 4-8 9-8 6 0 8 5 11 10 3 5 12 6 12 14v12z\"/><path d=\"M8 34h32\"/>"
    "<path d=\"M13 34v6M18 34v6M23 34v6M28 34v6M33 34v6\"/>" PRYX_ICON_CLOSE;

constexpr char speaker[] = PRYX_ICON48
    "<rect x=\"10\" y=\"4\" width=\"28\" height=\"40\" rx=\"3\"/><circle cx=\"24\" cy=\"14\" r=\"4\"/>"
    "<circle cx=\"24\" cy=\"30\" r=\"8\"/><circle cx=\"24\" cy=\"30\" r=\"2\"" FILLED "/>" PRYX_ICON_CLOSE;

constexpr char trumpet[] = PRYX_ICON_OPEN(49, 48, 2.5)
    "<path d=\"M3 22h4M7 20v4M7 22h26M33 22l12-9v18l-12-9M12 22v6h18v-6\"/>"
    "<path d=\"M17 22v-7M22 22v-7M27 22v-7\"/><path d=\"M15.5 14h3M20.5 14h3M25.5 14h3\"/>" PRYX_ICON_CLOSE;

constexpr char waveform[] = PRYX_ICON48
    "<path d=\"M3 24h5l3-8 4 18 4-26 4 32 4-28 4 20 4-12 3 8 2-4h5\"/>" PRYX_ICON_CLOSE;

constexpr char sampler[] = PRYX_ICON48
    "<rect x=\"4\" y=\"6\" width=\"40\" height=\"36\" rx=\"2\"/><rect x=\"8\" y=\"10\" width=\"32\" height=\"12\"/>"
    "<path d=\"M11 16h3l2-3 2 6 2-4 2 2 2-1h3l2-2 2 4 2-2h3\"/>"
    "<g" FILLED "><rect x=\"8\" y=\"27\" width=\"7\" height=\"11\" rx=\"1\"/><rect x=\"16.5\" y=\"27\" width=\"7\" height=\"11\" rx=\"1\"/>"
    "<rect x=\"25\" y=\"27\" width=\"7\" height=\"11\" rx=\"1\"/><rect x=\"33.5\" y=\"27\" width=\"7\" height=\"11\" rx=\"1\"/></g>"
    PRYX_ICON_CLOSE;

constexpr char conga[] = PRYX_ICON48
    "<ellipse cx=\"24\" cy=\"8\" rx=\"8\" ry=\"3\"/><path d=\"M16 8c-4 8-4 16-1 24l2 10h14l2-10c3-8 3-16-1-24\"/>"
    "<path d=\"M15 18h18M15 32h18\"/>" PRYX_ICON_CLOSE;

constexpr char cowbell[] = PRYX_ICON48
    "<path d=\"M17 12h14l7 28H10z\"/><path d=\"M21 12V6h6v6M10 40c4 2 24 2 28 0\"/>" PRYX_ICON_CLOSE;

constexpr char uprightPiano[] = PRYX_ICON48
    "<rect x=\"6\" y=\"6\" width=\"36\" height=\"26\" rx=\"2\"/><path d=\"M4 32h40v6H4zM8 38v6M40 38v6\"/>"
    "<path d=\"M11 32v6M16 32v6M21 32v6M26 32v6M31 32v6M36 32v6M12 12h24\"/>" PRYX_ICON_CLOSE;

constexpr char shaker[] = PRYX_ICON48
    "<ellipse cx=\"24\" cy=\"25\" rx=\"11\" ry=\"15\" transform=\"rotate(-25 24 25)\"/>"
    "<path d=\"M8 10l-3-3M12 6l-2-4M41 38l3 3M37 42l2 4\"/>"
    "<circle cx=\"22\" cy=\"20\" r=\"1.5\"" FILLED "/><circle cx=\"27\" cy=\"26\" r=\"1.5\"" FILLED "/>"
    "<circle cx=\"21\" cy=\"29\" r=\"1.5\"" FILLED "/>" PRYX_ICON_CLOSE;

constexpr char tambourine[] = PRYX_ICON48
    "<circle cx=\"24\" cy=\"24\" r=\"17\"/><circle cx=\"24\" cy=\"24\" r=\"12\"/>"
    "<g" FILLED "><ellipse cx=\"24\" cy=\"9.5\" rx=\"3\" ry=\"1.6\"/><ellipse cx=\"24\" cy=\"38.5\" rx=\"3\" ry=\"1.6\"/>"
    "<ellipse cx=\"9.5\" cy=\"24\" rx=\"1.6\" ry=\"3\"/><ellipse cx=\"38.5\" cy=\"24\" rx=\"1.6\" ry=\"3\"/></g>" PRYX_ICON_CLOSE;

constexpr char ukulele[] = PRYX_ICON48
    "<path d=\"M20 26c-1-3-7-4-9 0-1 2-1 3-3 4-3 3-2 8 1 10s7 2 9-1c1-2 2-2 4-3 4-2 4-7 1-9-1-1-2-1-3-1z\"/>"
    "<circle cx=\"17\" cy=\"32\" r=\"2.5\"/><path d=\"M19 30l13-13\"/><path d=\"M31 13l6 6-3 3-6-6z\"/>" PRYX_ICON_CLOSE;

constexpr char xylophone[] = PRYX_ICON48
    "<g" FILLED "><rect x=\"6\" y=\"10\" width=\"6\" height=\"30\" rx=\"1\"/><rect x=\"15\" y=\"13\" width=\"6\" height=\"24\" rx=\"1\"/>"
    "<rect x=\"24\" y=\"16\" width=\"6\" height=\"18\" rx=\"1\"/><rect x=\"33\" y=\"19\" width=\"6\" height=\"12\" rx=\"1\"/></g>"
    "<path d=\"M28 4l14 10M38 4L26 10\"/><circle cx=\"43\" cy=\"15\" r=\"2\"/>" PRYX_ICON_CLOSE;

constexpr char electricGuitarVee[] = PRYX_ICON48
    "<path d=\"M20 26L6 32l4 4-2 8 8-2 4 4 6-14z\"/><path d=\"M22 26L40 8\"/><path d=\"M38 6l4 4M13 37l5-5\"/>"
    PRYX_ICON_CLOSE;

constexpr char electricGuitarSingleCut[] = PRYX_ICON48
    "<path d=\"M20 24c-4-2-12 0-13 6-1 4 1 6 0 8 3 5 9 5 13 2 3-3 6-2 8-6s0-6-2-7\"/><path d=\"M20 24l6 3\"/>"
    "<path d=\"M22 28L40 10\"/><path d=\"M38 8l4 4M14 36l4-4\"/><circle cx=\"25\" cy=\"33\" r=\"1.2\"" FILLED "/>"
    PRYX_ICON_CLOSE;

constexpr char electricGuitarStar[] = PRYX_ICON48
    "<path d=\"M18 22l-12 2 6 6-4 12 10-6 8 8 2-10 6-4-10-2z\"/><path d=\"M22 28L40 10\"/><path d=\"M38 8l5 2-3-5\"/>"
    "<path d=\"M15 35l4-4\"/>" PRYX_ICON_CLOSE;

constexpr char electricBassLong[] = PRYX_ICON48
    "<path d=\"M16 26l-8-2 3 7c-4 3-4 8-1 11s8 3 11 0l7 1-3-5 3-4-6-2z\"/><path d=\"M19 30L43 6\"/>"
    "<path d=\"M38 7h3M42 11v-3\"/><path d=\"M13 37l4-4M16 40l4-4\"/>" PRYX_ICON_CLOSE;

constexpr char electricBassRound[] = PRYX_ICON48
    "<circle cx=\"15\" cy=\"33\" r=\"10\"/><path d=\"M20 28L42 6\"/><path d=\"M38 6h5v5\"/><path d=\"M10 33h10M15 28v10\"/>"
    PRYX_ICON_CLOSE;

constexpr char cymbal[] = PRYX_ICON48
    "<path d=\"M4 20c10-6 30-6 40 0-10 3-30 3-40 0z\"/><path d=\"M24 14v-2M24 20v22M16 44l8-2 8 2\"/>" PRYX_ICON_CLOSE;

constexpr char drumSticks[] = PRYX_ICON48
    "<path d=\"M8 8l30 30M40 8L10 38\"/><g" FILLED "><circle cx=\"39\" cy=\"39\" r=\"3\"/><circle cx=\"9\" cy=\"39\" r=\"3\"/></g>"
    PRYX_ICON_CLOSE;

constexpr char clap[] = PRYX_ICON_OPEN(49, 49, 2.5)
    "<path d=\"M14 44c-5-4-6-11-4-16l6-12c1-2 4-1 3 1l-3 7 9-13c1-2 4-1 3 1l-7 11 9-10c1-2 4 0 3 2l-8 10 7-6c2-1 3 1 2 2l-9 11c-2 4-4 8-8 10\"/>"
    "<path d=\"M32 6l2-4M38 10l4-2M40 17h5\"/>" PRYX_ICON_CLOSE;

constexpr char bongo[] = PRYX_ICON48
    "<ellipse cx=\"13\" cy=\"18\" rx=\"9\" ry=\"3\"/><path d=\"M4 18l3 22h12l3-22\"/>"
    "<ellipse cx=\"35\" cy=\"22\" rx=\"8\" ry=\"3\"/><path d=\"M27 22l3 18h10l3-18M21 30h7\"/>" PRYX_ICON_CLOSE;

constexpr char electricPiano[] = PRYX_ICON_OPEN(49, 49, 2.5)
    "<rect x=\"3\" y=\"12\" width=\"43\" height=\"14\" rx=\"2\"/><path d=\"M8 20v6M13 20v6M18 20v6M23 20v6M28 20v6M33 20v6M38 20v6\"/>"
    "<path d=\"M3 17h43\"/><path d=\"M12 26l22 18M37 26L15 44\"/>" PRYX_ICON_CLOSE;

constexpr char organ[] = PRYX_ICON_OPEN(49, 49, 2.5)
    "<path d=\"M6 4v8M12 4v8M18 4v8M24 4v8M30 4v8M36 4v8M42 4v8\"/><rect x=\"3\" y=\"14\" width=\"43\" height=\"10\" rx=\"1\"/>"
    "<rect x=\"3\" y=\"28\" width=\"43\" height=\"10\" rx=\"1\"/><path d=\"M10 19v5M17 19v5M24 19v5M31 19v5M38 19v5\"/>"
    "<path d=\"M10 33v5M17 33v5M24 33v5M31 33v5M38 33v5M8 38v8M41 38v8\"/>" PRYX_ICON_CLOSE;

constexpr char instrumentRack[] = PRYX_ICON_OPEN(49, 49, 2.5)
    "<rect x=\"3\" y=\"4\" width=\"43\" height=\"41\" rx=\"2\"/><path d=\"M3 17.5h43M3 31.5h43\"/>"
    "<g" FILLED "><circle cx=\"10\" cy=\"11\" r=\"2.5\"/><circle cx=\"18\" cy=\"11\" r=\"2.5\"/><circle cx=\"10\" cy=\"25\" r=\"2.5\"/>"
    "<circle cx=\"18\" cy=\"25\" r=\"2.5\"/><circle cx=\"10\" cy=\"38\" r=\"2.5\"/><circle cx=\"18\" cy=\"38\" r=\"2.5\"/></g>"
    "<path d=\"M26 11h14M26 25h14M26 38h14\"/>" PRYX_ICON_CLOSE;

struct IconRow
{
    int32_t id;
    const char* name;
    std::string_view svg;
};

template <size_t N>
constexpr std::string_view Text(const char (&svg)[N])
{
    return { svg, N - 1 };
}

// Entries sharing a text show the same picture under their own id and name.
const IconRow iconRows[] = {
    { 1, "Piano Keyboard", Text(pianoKeyboard) },
    { 2, "One Shot", Text(oneShot) },
    { 3, "Loop", Text(loopSmall) },
    { 4, "Bass", Text(bass) },
    { 5, "Drum", Text(drumKit) },
    { 6, "Electric Guitar", Text(electricGuitar) },
    { 7, "Mixer", Text(mixer) },
    { 8, "Pads", Text(pads) },
    { 9, "Saxophone", Text(saxophone) },
    { 10, "Star", Text(star) },
    { 11, "Strings", Text(violin) },
    { 12, "Synth Bass", Text(pianoKeyboard) },
    { 13, "Effects", Text(effects) },
    { 14, "Send", Text(send) },
    { 15, "Speaker", Text(speakerSmall) },
    { 16, "Folder", Text(folderClosed) },
    { 17, "Amp", Text(amp) },
    { 18, "Electric Bass", Text(bass) },
    { 19, "Cable", Text(cable) },
    { 20, "CD", Text(cd) },
    { 21, "Drum Machine", Text(drumMachine) },
    { 22, "Cymbals", Text(cymbals) },
    { 23, "Hi Hat", Text(hiHat) },
    { 24, "Kick Drum", Text(kickDrum) },
    { 25, "Drum Kit", Text(drumKit) },
    { 26, "Snare Drum", Text(snareDrum) },
    { 27, "Toms", Text(toms) },
    { 28, "Wind", Text(wind) },
    { 29, "Folder Closed", Text(folderClosed) },
    { 30, "Folder Open", Text(folderOpen) },
    { 31, "Acoustic Guitar", Text(acousticGuitar) },
    { 32, "Electric Guitar", Text(electricGuitar) },
    { 33, "Harp", Text(harp) },
    { 34, "Headphones", Text(headphones) },
    { 35, "Keyboard", Text(pianoKeyboard) },
    { 36, "Loop", Text(loop) },
    { 37, "Metronome", Text(metronome) },
    { 38, "Microphone Dynamic", Text(micDynamic) },
    { 39, "Microphone Condenser", Text(micCondenser) },
    { 40, "Mixer", Text(mixer) },
    { 41, "Notation", Text(notation) },
    { 42, "Grand Piano", Text(grandPiano) },
    { 43, "Saxophone", Text(saxophone) },
    { 44, "Speaker", Text(speaker) },
    { 45, "Trumpet", Text(trumpet) },
    { 46, "Violin", Text(violin) },
    { 47, "Waveform", Text(waveform) },
    { 48, "Sampler", Text(sampler) },
    { 49, "Congo", Text(conga) },
    { 50, "Cowbell", Text(cowbell) },
    { 51, "Upright Piano", Text(uprightPiano) },
    { 52, "Shaker", Text(shaker) },
    { 53, "Tambourine", Text(tambourine) },
    { 54, "Ukulele", Text(ukulele) },
    { 55, "Xylophone", Text(xylophone) },
    { 56, "Electric Guitar", Text(electricGuitarVee) },
    { 57, "Electric Guitar", Text(electricGuitarSingleCut) },
    { 58, "Electric Guitar", Text(electricGuitarStar) },
    { 59, "Electric Bass", Text(electricBassLong) },
    { 60, "Electric Bass", Text(electricBassRound) },
    { 61, "Cymbal", Text(cymbal) },
    { 65, "Drum Sticks", Text(drumSticks) },
    { 66, "Clap", Text(clap) },
    { 67, "Bongo", Text(bongo) },
    { 68, "Electric Piano", Text(electricPiano) },
    { 69, "Organ", Text(organ) },
    { 70, "Instrument Rack", Text(instrumentRack) },
};
} // namespace

std::map<int32_t, TrackIconEntry>& GetTrackIconTable()
{
    static std::map<int32_t, TrackIconEntry> table = []
    {
        std::map<int32_t, TrackIconEntry> entries;
        for (const auto& row : iconRows)
            entries.emplace(row.id, TrackIconEntry { row.svg, nullptr, juce::String(row.name), row.id > 16 ? 1 : 0 });
        return entries;
    }();
    return table;
}

const std::vector<int32_t>& GetTrackIconOrder()
{
    // The older set first, then by family: microphones and the amplifier, guitars and basses, other
    // strings, keyboards, drums and percussion, wind, and the utility icons last.
    static const std::vector<int32_t> order {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 38, 39, 17, 31, 32, 18,
        56, 57, 58, 59, 60, 54, 46, 33, 35, 68, 48, 70, 42, 51, 69, 21, 25, 24, 26, 23, 61, 22,
        27, 65, 52, 53, 66, 50, 49, 67, 55, 43, 45, 28, 47, 36, 41, 30, 29, 34, 19, 37, 40, 44, 20,
    };
    return order;
}
} // namespace pryx
