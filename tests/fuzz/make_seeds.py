#!/usr/bin/env python3
"""Writes the seed scripts of the dispatcher fuzzer into seeds/.

Each op is: code (0xF0 then the code as 4 bytes), instance selector, flags, then the
code's own bytes, as tests/gl/host_script.cpp reads them. The seeds walk the paths real
hosts take, so that the fuzzer starts from frames that draw rather than from noise.
"""
import os
import struct
import sys

LIVE, NONE, STALE, FOREIGN = 1, 0, 5, 6
NAN, INF, NINF, BIG, NBIG, ZERO = 0, 1, 2, 3, 4, 5
ONE, MINUS_ONE, HALF, TWO, THREE = 7, 8, 9, 10, 11
ADVANCE, T_NAN, T_NEG, T_HUGE = 0x40, 0, 3, 5


def op(code, inst=LIVE, flags=0, payload=b""):
    return bytes([0xF0]) + struct.pack("<I", code) + bytes([inst, flags]) + payload


def value(code, v=0, inst=NONE):
    # The default path: a selector below 0xC0, one byte value, four garbage upper bytes.
    return op(code, inst, 0, bytes([0, v]) + b"\xde\xad\xbe\xef")


def set_param(index, float_sel, inst=LIVE):
    return op(8, inst, 0, bytes([index, float_sel]) + b"\x00\x00\x00\x00")


def set_param_raw(index, f, inst=LIVE):
    return op(8, inst, 0, bytes([index, 0xE0]) + struct.pack("<f", f) + b"\x00\x00\x00\x00")


def deinstantiate(inst=LIVE):
    return op(19, inst)


def instantiate(fb=0, flags=0):
    return op(18, NONE, flags, bytes([fb]))


def frame(fb=0, texture_kind=1, flags=0, inst=LIVE):
    return op(20, inst, 0, bytes([ADVANCE])) + op(17, inst, flags, bytes([fb, 1, texture_kind]))


def startup():
    s = value(0) + value(34) + value(13)
    for cap in (5, 16, 10, 11):
        s += value(10, cap)
    s += value(4)
    for i in range(23):
        s += value(5, i) + value(15, i) + value(6, i)
    return s


SEEDS = {
    # The order real hosts follow: identity, parameters, one instance, frames, shutdown.
    "host_session": startup() + instantiate(0) + frame() + frame()
    + set_param(13, HALF) + set_param(16, ONE) + frame() + frame() + deinstantiate() + value(2),
    # Motion reveal, 50 % render scale and Studio 3D on a padded input, then a resize.
    "features": instantiate(1) + set_param(8, ONE) + set_param(22, THREE) + set_param(12, ONE)
    + frame(1, 3) + frame(1, 3) + op(23, LIVE, 0, bytes([0])) + frame(0, 3) + frame(0, 2),
    # Every wrapper stage on (motion reveal, stabilisation, Studio 3D) at full scale into a
    # float output, where a broken value is not hidden by an 8-bit target.
    "wrapper_stages": instantiate(0) + set_param(8, ONE) + set_param(19, ONE) + set_param(22, ONE)
    + frame(0, 1) + frame(0, 1) + set_param(12, ONE) + set_param(9, HALF) + frame(0, 1) + frame(0, 1),
    # The same with hostile values for the stages' own amounts (an infinite Motion once made
    # every pixel NaN).
    "wrapper_stages_hostile": instantiate(0) + set_param(8, ONE) + set_param(19, ONE) + set_param(22, ONE)
    + frame(0, 1) + set_param(9, INF) + frame(0, 1) + frame(0, 1) + set_param(9, BIG) + frame(0, 1)
    + set_param(12, INF) + frame(0, 1) + set_param(12, NAN) + set_param(9, NAN) + frame(0, 1),
    # Hostile parameter values and times between frames.
    "hostile": instantiate(0) + set_param(1, NAN) + set_param(2, INF) + set_param(3, NINF)
    + set_param(18, BIG) + set_param(22, NBIG) + set_param_raw(11, 0.995)
    + op(20, LIVE, 0, bytes([T_NAN])) + op(17, LIVE, 0, bytes([0, 1, 1]))
    + op(38, LIVE, 0, bytes([NAN, BIG])) + op(20, LIVE, 0, bytes([T_NEG])) + frame() + frame(),
    # Calls to handles that are no instance, null records, broken texture lists.
    "bad_calls": op(17, NONE, 0, bytes([0, 1, 1])) + value(8, 0, FOREIGN) + instantiate(0) + deinstantiate()
    + op(17, STALE, 0, bytes([0, 1, 1])) + deinstantiate(FOREIGN) + instantiate(2, flags=1) + instantiate(2) + op(17, LIVE, 1, bytes([2, 1, 1]))
    + op(17, LIVE, 0, bytes([2, 2, 0, 0])) + op(17, LIVE, 0, bytes([2, 1, 5, 0, 1, 0, 1, 1]))
    + op(51, NONE, 0, bytes([5, 3])) + op(50, NONE, 2, bytes([8, 1])),
    # Two instances taking turns on different framebuffers.
    "two_instances": instantiate(0) + instantiate(3) + frame(0, 1, inst=1) + frame(3, 4, inst=2)
    + set_param(0, ONE, inst=2) + frame(0, 1, inst=1) + frame(3, 4, inst=2),
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
    if len(sys.argv) > 1:
        out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
