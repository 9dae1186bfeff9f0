"""Dumps a Standard MIDI File as an independent reader (mido) sees it.

Usage: midi_dump.py FILE

Prints "header <format> <ticks per quarter> <tracks>", then one line per event:
"<track> <absolute tick> <delta> <type> <bytes as hex>". Exit code 2 when mido is missing,
1 when mido refuses the file.
"""
import sys

try:
    import mido
except ImportError:
    print("python3-mido is not installed (tools/deps.sh installs it)", file=sys.stderr)
    sys.exit(2)

try:
    midi = mido.MidiFile(sys.argv[1])
except Exception as error:  # mido raises several kinds for a malformed file
    print("mido cannot read %s: %s" % (sys.argv[1], error), file=sys.stderr)
    sys.exit(1)

print("header %d %d %d" % (midi.type, midi.ticks_per_beat, len(midi.tracks)))
for index, track in enumerate(midi.tracks):
    tick = 0
    for message in track:
        tick += message.time
        data = "".join("%02x" % b for b in message.bytes())
        print("%d %d %d %s %s" % (index, tick, message.time, message.type, data))
