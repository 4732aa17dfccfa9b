# Installs what the builds and tests need: Debian packages, Wine 10 and a static FFmpeg for Windows.

build_packages=(
    ca-certificates ccache cmake dpkg-dev g++ g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    googletest libavcodec-dev libavutil-dev libswresample-dev libswscale-dev make nasm ninja-build
    pkg-config xz-utils ffmpeg python3
)
run_packages=(
    pulseaudio pulseaudio-utils xvfb python3-cryptography python3-numpy python3-pil xdotool
)
test_packages=(
    clang-format gir1.2-gst-rtsp-server-1.0 gstreamer1.0-plugins-bad gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good python3-gi python3-pytest python3-pytest-xdist
)
# libFuzzer comes with clang's runtime libraries.
fuzz_packages=(clang libclang-rt-dev)
wine_packages=(
    wine wine64 libgl1 libgl1-mesa-dri libglx-mesa0 libxcomposite1 libxrender1 libxrandr2 libxfixes3
    libxcursor1 libxi6 libfontconfig1 fonts-wqy-microhei tzdata
)

# Debian's own interpreter, the one that sees the python3-* packages.
python=/usr/bin/python3

# The names carry a revision: raise it when the recipe changes.
ffmpeg_name=ffmpeg-1
wine_name=wine-1

apt_install() {
    # An interrupted installation leaves packages half configured.
    as_root env DEBIAN_FRONTEND=noninteractive dpkg --configure -a || true
    # One unreachable third-party source must not stop us; a missing package fails below.
    as_root apt-get update || true
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$@"
}

need_packages() {
    local installed package missing=()
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true)
    for package in "$@"; do
        grep -qxF "installed $package" <<<"$installed" || missing+=("$package")
    done
    [ ${#missing[@]} = 0 ] && return
    # Asked here, where the prompt can be seen.
    [ "$(id -u)" = 0 ] || sudo -v
    step "installing ${missing[*]}" "$logs/packages.log" apt_install "${missing[@]}"
}

debian_release() { (. /etc/os-release && echo "$VERSION_CODENAME"); }

debian_mirror() {
    local query=(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian')
    [ -n "$("${query[@]}")" ] || as_root apt-get update >&2 || true
    "${query[@]}" | sed -n 1p | grep .
}

# Uses a private source list, so that the system's apt settings stay as they are.
fetch_ffmpeg_source() {
    local apt=$1/apt
    mkdir -p "$apt"/{lists/partial,cache/archives/partial,parts}
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
        "$(debian_mirror) $(debian_release) main" >"$apt/sources.list"
    local options=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/parts"
        -o "Dir::State::lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
    apt-get "${options[@]}" update
    (cd "$apt" && apt-get "${options[@]}" source ffmpeg)
    mv "$apt"/ffmpeg-*/ "$1/source"
    rm -rf "$apt"
}

build_ffmpeg_for() {
    local arch=$1 folder=$2
    mkdir "$folder/build-$arch"
    cd "$folder/build-$arch"
    ../source/configure --prefix="$folder/$arch" --enable-cross-compile --target-os=mingw32 \
        --arch="$arch" --cross-prefix="$arch-w64-mingw32-" --cc="$arch-w64-mingw32-gcc-posix" \
        --disable-everything --disable-autodetect --enable-w32threads --disable-programs \
        --disable-doc --disable-debug --disable-avdevice --disable-avfilter --disable-avformat \
        --disable-network --enable-decoder=h264,hevc,aac,mp2,pcm_alaw,pcm_mulaw,adpcm_ima_wav,adpcm_g726 \
        --enable-encoder=pcm_alaw,pcm_mulaw,mp2,aac
    make -j"$(nproc)" install
    rm -rf "$folder/build-$arch"
}

build_ffmpeg() {
    fetch_ffmpeg_source "$1"
    build_ffmpeg_for i686 "$1" &
    local other=$!
    (build_ffmpeg_for x86_64 "$1")
    wait "$other"
}

need_compilers() {
    need_packages "${build_packages[@]}"
    once "$ffmpeg_name" "building FFmpeg for Windows (about three minutes, once)" build_ffmpeg
    export VKCAMERA_FFMPEG=$cache/$ffmpeg_name
}

# Debian 12's Wine 8 cannot show Direct3D in a child window, so there Debian 13's Wine goes into a
# private root, which leaves the system's libraries alone.
unpack_wine() {
    local IFS=,
    as_root mmdebstrap --variant=essential --include="${wine_packages[*]}" --skip=output/dev \
        trixie "$1" "$(debian_mirror)"
    as_root chown -R "$(id -u):$(id -g)" "$1"
}

has_own_wine() { [ "$(debian_release)" != bookworm ]; }

# Sets wine_jail, the command prefix under which /usr/lib/wine holds Wine 10.
choose_wine() {
    local root=$cache/$wine_name
    if has_own_wine; then
        wine_jail=(env)
    else
        wine_jail=(bwrap --dev-bind / / --ro-bind "$root/usr" /usr --ro-bind "$root/etc/fonts" /etc/fonts
            --ro-bind "$root/etc/ld.so.cache" /etc/ld.so.cache)
    fi
}

need_wine() {
    if has_own_wine; then
        need_packages "${run_packages[@]}" "${wine_packages[@]}"
    else
        need_packages "${run_packages[@]}" bubblewrap mmdebstrap debian-archive-keyring
        once "$wine_name" "unpacking Wine 10 (about a minute, once)" unpack_wine
    fi
    choose_wine
}
