# Sourced by the dist scripts: plugin_version SVHOST PLUGIN prints the
# release version of a plug-in from its PiPL (eVER: major << 19, minor << 15,
# bug fix << 11, stage << 9, build), as svhost reads it from the file. The
# JSON's keys are sorted, so the last "version" is the PiPL's (a loaded
# library also has one under "globalSetup", before it).
plugin_version() {
  local ver
  ver=$("$1" info "$2" --json | sed -n 's/^    "version": \([0-9]*\),\?$/\1/p' | tail -n 1)
  [ -n "$ver" ] || { echo "dist: no version in the PiPL of $2" >&2; exit 1; }
  echo "$((ver >> 19)).$(((ver >> 15) & 15)).$(((ver >> 11) & 15))"
}
