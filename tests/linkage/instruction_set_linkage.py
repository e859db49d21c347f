#!/usr/bin/env python3
"""Fails when an object built for AVX2 or AVX-512 defines a weak function whose
code holds VEX- or EVEX-encoded instructions: the linker may keep that copy
for every caller, baseline code included (see InstructionSetLinkage.cmake).

Usage: instruction_set_linkage.py --build CMAKE BUILD_DIR TARGET
                                  --nm NM --objdump OBJDUMP OBJECT...
The target is built first; its objects are then read."""

import argparse
import re
import subprocess
import sys

LABEL = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+([a-z][a-z0-9.]*)")


def is_wide(mnemonic):
    # VEX and EVEX instructions are the v-prefixed forms and the AVX-512 mask
    # operations; verr and verw are the only legacy mnemonics starting with v.
    return (mnemonic.startswith("v") and mnemonic not in ("verr", "verw")) or re.match(r"^k(and|andn|mov|not|or|ortest|shift|test|unpck|xnor|xor|add)", mnemonic)


def weak_functions(nm, path):
    out = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == "W":
            names.add(parts[2])
    return names


def functions_with_wide_code(objdump, path):
    """Every function label of the object, with whether its code is wide."""
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True, capture_output=True, text=True).stdout
    wide = {}
    current = None
    for line in out.splitlines():
        label = LABEL.match(line)
        if label:
            current = label.group(1)
            wide.setdefault(current, False)
            continue
        instruction = INSTRUCTION.match(line)
        if current is not None and instruction and is_wide(instruction.group(1)):
            wide[current] = True
    return wide


def demangled(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
    return out.splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", nargs=3, metavar=("CMAKE", "BUILD_DIR", "TARGET"), required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("objects", nargs="+")
    args = parser.parse_args()

    cmake, build_dir, target = args.build
    subprocess.run([cmake, "--build", build_dir, "--target", target], check=True)

    failures = []
    for path in args.objects:
        wide = functions_with_wide_code(args.objdump, path)
        # A file that holds no wide code at all was not built for its
        # instruction set, and would pass for the wrong reason.
        if not any(wide.values()):
            failures.append(f"{path}: no VEX or EVEX code at all; not built for its instruction set?")
            continue
        shared = sorted(name for name in weak_functions(args.nm, path) if wide.get(name))
        for name in demangled(shared) if shared else []:
            failures.append(f"{path}: weak function with wide code: {name}")

    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} problem(s): give these functions internal linkage (an anonymous namespace or static)")
        return 1
    print(f"{len(args.objects)} instruction-set objects define no weak function with wide code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
