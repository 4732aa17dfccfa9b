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
# The 32-bit side of Wine, for the product itself: the loader and the libraries that it maps.
wine32_packages=(
    wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libxcomposite1:i386 libxrender1:i386
    libxrandr2:i386 libxfixes3:i386 libxcursor1:i386 libxi6:i386 libfontconfig1:i386 libpulse0:i386
    libasound2-plugins:i386
)

# Debian's own interpreter, the one that sees the python3-* packages.
python=/usr/bin/python3

# The names carry a revision: raise it when the recipe changes.
ffmpeg_name=ffmpeg-1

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
    # A package of the native architecture may be listed with it or without it.
    installed=$(dpkg-query -W -f '${db:Status-Status} ${binary:Package}\n' "$@" 2>/dev/null |
        sed "s/:$(dpkg --print-architecture)\$//" || true)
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

# Whether this kernel runs 32-bit programs: a static i386 program that only exits with 42. Asked each
# time, since a machine may come back with another kernel.
runs_32bit() {
    local probe=$cache/probe-i386
    if [ ! -x "$probe" ]; then
        # Asked before anything is built, so the assembler may not be there yet.
        need_packages binutils
        printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' >"$probe.s"
        as --32 -o "$probe.o" "$probe.s" 2>/dev/null && ld -m elf_i386 -o "$probe" "$probe.o" 2>/dev/null ||
            return 1
        rm -f "$probe.s" "$probe.o"
    fi
    local status=0
    "$probe" 2>/dev/null || status=$?
    [ "$status" = 42 ]
}

# The Windows builds that this machine runs, the product first: "win32 win64" or "win64".
windows_builds() {
    if runs_32bit; then echo win32 win64; else echo win64; fi
}

# Debian 12's Wine 8 cannot show Direct3D in a child window, so there Debian 13's Wine goes into a
# private root, which leaves the system's libraries alone. Where the kernel runs 32-bit code the root
# has the 32-bit side as well, and gets a name of its own.
wine_name() { if runs_32bit; then echo wine-2; else echo wine-1; fi; }

unpack_wine() {
    local IFS=, packages=("${wine_packages[@]}") architectures=amd64
    if runs_32bit; then
        packages+=("${wine32_packages[@]}")
        architectures=amd64,i386
    fi
    as_root mmdebstrap --variant=essential --architectures="$architectures" --include="${packages[*]}" \
        --skip=output/dev trixie "$1" "$(debian_mirror)"
    as_root chown -R "$(id -u):$(id -g)" "$1"
}

has_own_wine() { [ "$(debian_release)" != bookworm ]; }

# Sets wine_jail, the command prefix under which /usr/lib/wine holds Wine 10.
choose_wine() {
    local root=$cache/$(wine_name)
    if has_own_wine; then
        wine_jail=(env)
    else
        wine_jail=(bwrap --dev-bind / / --ro-bind "$root/usr" /usr --ro-bind "$root/etc/fonts" /etc/fonts
            --ro-bind "$root/etc/ld.so.cache" /etc/ld.so.cache)
    fi
}

need_wine() {
    if has_own_wine; then
        if runs_32bit; then
            dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
            need_packages "${run_packages[@]}" "${wine_packages[@]}" "${wine32_packages[@]}"
        else
            need_packages "${run_packages[@]}" "${wine_packages[@]}"
        fi
    else
        need_packages "${run_packages[@]}" bubblewrap mmdebstrap debian-archive-keyring
        once "$(wine_name)" "unpacking Wine 10 (about a minute, once)" unpack_wine
    fi
    choose_wine
}
