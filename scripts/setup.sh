# Sourced by run.sh and test.sh: installs the Debian packages the build needs, when any is missing.

ZELT_PACKAGES=(
    g++ cmake ninja-build
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins
    fonts-dejavu-core fonts-symbola
    libbenchmark-dev libsqlite3-dev
)

zelt_install_packages() {
    local missing=()
    local package
    for package in "${ZELT_PACKAGES[@]}"; do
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
