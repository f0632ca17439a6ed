# Sourced by the build scripts: collects the Debian packages whose check
# fails, then installs them with apt-get when running as root, or stops with
# the list of what to install.
#
#   require PACKAGE COMMAND...   PACKAGE is missing when COMMAND fails
#   require_done                 install or report what is missing

_lectern_missing=""

require() {
    _pkg=$1
    shift
    if ! "$@" >/dev/null 2>&1; then
        _lectern_missing="$_lectern_missing $_pkg"
    fi
}

# True when the C++ compiler finds the header.
has_header() {
    printf '#include <%s>\n' "$1" | "${CXX:-c++}" -E -x c++ - >/dev/null 2>&1
}

require_done() {
    [ -z "$_lectern_missing" ] && return 0
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "installing:$_lectern_missing"
        DEBIAN_FRONTEND=noninteractive apt-get update -q
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $_lectern_missing
        _lectern_missing=""
        return 0
    fi
    echo "missing Debian packages:$_lectern_missing" >&2
    echo "install them with: sudo apt-get install$_lectern_missing" >&2
    exit 1
}
