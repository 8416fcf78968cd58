// The images themselves are compiled in by the resource system; this library only carries them.
