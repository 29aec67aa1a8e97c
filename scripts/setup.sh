# Sourced by run.sh and test.sh: installs the Debian packages the build needs, when any is missing.

ZELT_PACKAGES=(
    g++ cmake ninja-build
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins
    fonts-dejavu-core fonts-symbola
    libbenchmark-dev libsqlite3-dev
)

# What CI needs besides: the second compiler and the formatter, at the version the code is laid out by.
ZELT_CI_PACKAGES=(clang-14 clang-format-14)

# Installs the given packages that are missing; the build's own when none are given.
zelt_install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${ZELT_PACKAGES[@]}")
    local missing=()
    local package
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

zelt_jobs() {
    nproc 2>/dev/null || echo 2
}
