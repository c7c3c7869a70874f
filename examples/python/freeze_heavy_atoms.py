#!/usr/bin/env python3
"""Freeze every heavy (non-hydrogen) atom of one job of a multi-job Gaussian input and write
the file back, with the vorm package.

    freeze_heavy_atoms.py INPUT OUTPUT [--job N]

vorm must be importable: installed, or PYTHONPATH=<build>/python after a build.
"""
import argparse
import sys

import vorm

FROZEN = -1


def freeze_heavy_atoms(input_path, output_path, job_number):
    """Returns (number of heavy atoms frozen, number of jobs)."""
    jobs = vorm.GaussianInput.read_all(input_path)
    if not 1 <= job_number <= len(jobs):
        raise ValueError(f"no job {job_number}: {input_path} has {len(jobs)} jobs")
    job = jobs[job_number - 1]
    heavy = [index for index, symbol in enumerate(job.symbols) if symbol.upper() != "H"]
    job.freeze(heavy, FROZEN)
    vorm.GaussianInput.write_all(output_path, jobs)
    return len(heavy), len(jobs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--job", type=int, default=2, help="1-based job number (default 2)")
    args = parser.parse_args()
    try:
        frozen, jobs = freeze_heavy_atoms(args.input, args.output, args.job)
    except ValueError as error:  # vorm.Error is one
        print(f"{sys.argv[0]}: {error}", file=sys.stderr)
        return 1
    print(f"froze {frozen} heavy atoms of job {args.job} of {jobs}; wrote {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
