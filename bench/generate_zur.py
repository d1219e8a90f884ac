#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes a synthetic ZUR source file: comment lines, the two header lines, then 15-minute
stream-flow readings with seasonal and daily swings, runs of equal values and occasional gaps,
in the older layout (YYYYMMDDhhmm in field 2, flow in field 6), with --named in the layout
with named columns that the archive serves today, or with --csv or --geojson as the archive's
newer services write the same readings (UTC times with an offset; GeoJSON one property a
line, in one document or in pages one after another). The same arguments and seed always give the
same readings in either layout. The data is made up, not measured."""

import argparse
import math
import random
import sys
from datetime import datetime, timedelta

COLUMNS = ["station_id", "reading_time", "time_zone", "stage_code", "stage_ft",
           "flow_cfs", "flow_code", "remark"]
WIDTHS = ["16s", "16d", "6s", "4s", "10n", "12n", "4s", "4s"]
NAMED_COLUMNS = ["agency_cd", "site_no", "datetime", "tz_cd", "69928_00060", "69928_00060_cd",
                 "69929_00065", "69929_00065_cd"]
NAMED_WIDTHS = ["5s", "15s", "20d", "6s", "14n", "10s", "14n", "10s"]
MISSING_WORDS = ["Ice", "Eqp", "", "***"]


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("-n", "--records", type=int, default=1000)
    p.add_argument("-o", "--output", default="-")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--start", default="2009-10-01", help="first reading's date, YYYY-MM-DD")
    p.add_argument("--lf", action="store_true", help="end lines in LF instead of CR LF")
    p.add_argument("--seconds", action="store_true", help="append seconds to the reading time")
    p.add_argument("--blanks", action="store_true", help="put blanks around the flow values")
    p.add_argument("--stations", type=int, default=1, help="number of stations, one after another")
    p.add_argument("--gap-every", type=int, default=5000,
                   help="about one gap of hours to days per this many readings (0: none)")
    p.add_argument("--named", action="store_true",
                   help="named columns: agency, station, YYYY-MM-DD hh:mm, time zone, flow, "
                        "its code, gauge height, its code")
    p.add_argument("--daylight", action="store_true",
                   help="with --named: local times of a station that keeps daylight-saving "
                        "time, zone EST or EDT by the US rules since 2007")
    p.add_argument("--missing-every", type=int, default=0,
                   help="about one reading without a flow (Ice, Eqp, empty, ***) per this many "
                        "(0: none)")
    p.add_argument("--csv", action="store_true",
                   help="CSV with the full header of the instantaneous values, times in UTC")
    p.add_argument("--geojson", action="store_true",
                   help="GeoJSON as the archive writes it, one property a line, times in UTC")
    p.add_argument("--page", type=int, default=0,
                   help="with --geojson: features a document, documents one after another "
                        "(0: one document)")
    p.add_argument("--shuffle", action="store_true",
                   help="with --csv or --geojson: the readings in a random order")
    return p.parse_args(argv)


def station_ids(count):
    return ["%08d" % (1010000 + 137 * i) for i in range(count)]


def nth_sunday(year, month, n):
    first = datetime(year, month, 1)
    return first + timedelta(days=(6 - first.weekday()) % 7 + 7 * (n - 1))


def eastern(moment):
    """A moment in standard time as the clock on the wall shows it, and its zone: daylight time
    from 2:00 EST on March's second Sunday to 1:00 EST (2:00 EDT) on November's first."""
    begins = nth_sunday(moment.year, 3, 2) + timedelta(hours=2)
    ends = nth_sunday(moment.year, 11, 1) + timedelta(hours=1)
    if begins <= moment < ends:
        return moment + timedelta(hours=1), "EDT"
    return moment, "EST"


CSV_HEADER = ("x,y,id,time_series_id,monitoring_location_id,parameter_code,statistic_id,time,"
              "value,unit_of_measure,approval_status,qualifier,last_modified")
def csv_row(number, station, utc, value):
    return (",,%08x-0000-4000-8000-%012x,ccc31222b3d64ca49c62d7f0476fd423,USGS-%s,00060,00011,"
            "%s+00:00,%s,ft^3/s,Provisional,,%s.118000+00:00" %
            (number, number, station, utc.strftime("%Y-%m-%d %H:%M:%S"), value,
             (utc + timedelta(days=1)).strftime("%Y-%m-%d %H:%M:%S")))


def feature(number, station, utc, value):
    return """        {
            "type":"Feature",
            "properties":{
                "id":"%08x-0000-4000-8000-%012x",
                "time_series_id":"ccc31222b3d64ca49c62d7f0476fd423",
                "monitoring_location_id":"USGS-%s",
                "parameter_code":"00060",
                "statistic_id":"00011",
                "time":"%sT%s+00:00",
                "value":%s,
                "unit_of_measure":"ft^3/s",
                "approval_status":"Provisional",
                "qualifier":null,
                "last_modified":"%s.118000+00:00"
            },
            "id":"%08x-0000-4000-8000-%012x",
            "geometry":null
        }""" % (number, number, station, utc.strftime("%Y-%m-%d"), utc.strftime("%H:%M:%S"),
                '"%s"' % value if value else "null",
                (utc + timedelta(days=1)).strftime("%Y-%m-%dT%H:%M:%S"), number, number)


def write_new_form(args, readings, out):
    """The readings as CSV or GeoJSON, in the order given."""
    eol = "\n" if args.lf else "\r\n"
    if args.csv:
        out.write(CSV_HEADER + eol)
        for start in range(0, len(readings), 10000):
            rows = [csv_row(*reading) for reading in readings[start:start + 10000]]
            out.write(eol.join(rows) + eol)
        return
    size = args.page or max(len(readings), 1)
    for start in range(0, max(len(readings), 1), size):
        page = readings[start:start + size]
        out.write('{\n    "type":"FeatureCollection",\n    "features":[\n')
        out.write(",\n".join(feature(*reading) for reading in page))
        out.write('\n    ],\n    "numberReturned":%d\n}\n' % len(page))


def write(args, out):
    new_form = args.csv or args.geojson
    readings = []
    rng = random.Random(args.seed)
    missing_rng = random.Random(args.seed + 7919)
    eol = "\n" if args.lf else "\r\n"
    lines = [
        "# ----------------------------------------------------------------------",
        "# Synthetic stream-flow readings, made for testing and demonstration.",
        "# These values were generated by a program; they are not measurements.",
        "#",
        "# Readings every 15 minutes; flow in cubic feet per second.",
        "# Stations: " + ", ".join(station_ids(args.stations)),
        "# ----------------------------------------------------------------------",
        "\t".join(NAMED_COLUMNS if args.named else COLUMNS),
        "\t".join(NAMED_WIDTHS if args.named else WIDTHS),
    ]
    if not new_form:
        out.write(eol.join(lines) + eol)

    stations = station_ids(args.stations)
    per_station = max(1, args.records // len(stations))
    start = datetime.strptime(args.start, "%Y-%m-%d")
    step = timedelta(minutes=15)
    buffer = []
    written = 0
    for s, station in enumerate(stations):
        count = per_station if s < len(stations) - 1 else args.records - written
        base = 40.0 + 25.0 * s
        moment = start
        flow = base
        for _ in range(count):
            if args.gap_every and rng.random() < 1.0 / args.gap_every:
                moment += timedelta(minutes=15 * rng.randint(4, 4 * 24 * 6))
            day_of_year = moment.timetuple().tm_yday
            season = 1.0 + 0.6 * math.sin(2 * math.pi * (day_of_year - 80) / 365.25)
            daily = 1.0 + 0.05 * math.sin(2 * math.pi * (moment.hour * 60 + moment.minute) / 1440)
            target = base * season * daily
            if rng.random() < 0.002:
                flow = target * rng.uniform(2.0, 6.0)  # a storm
            else:
                flow += (target - flow) * 0.05 + rng.gauss(0, 0.15)
            flow = max(flow, 0.01)
            value = "%.1f" % flow if flow >= 10 else "%.2f" % flow
            if args.blanks:
                value = " " + value + "  "
            stage = "%.2f" % (1.0 + math.log10(1.0 + flow))
            # A separate stream, so that the readings stay the same with or without missing ones.
            if args.missing_every and missing_rng.random() < 1.0 / args.missing_every:
                value = missing_rng.choice(MISSING_WORDS)
            if new_form:
                readings.append((len(readings), station, moment + timedelta(hours=5),
                                 value.strip()))
            elif args.named:
                shown, zone = eastern(moment) if args.daylight else (moment, "EST")
                stamp = shown.strftime("%Y-%m-%d %H:%M") + (":00" if args.seconds else "")
                buffer.append("USGS\t%s\t%s\t%s\t%s\tA\t%s\tA" %
                              (station, stamp, zone, value, stage))
            else:
                stamp = moment.strftime("%Y%m%d%H%M") + ("00" if args.seconds else "")
                buffer.append("%s\t%s\tEST\tA\t%s\t%s\tA\t" % (station, stamp, stage, value))
            if len(buffer) >= 10000:
                out.write(eol.join(buffer) + eol)
                buffer.clear()
            moment += step
        written += count
    if buffer:
        out.write(eol.join(buffer) + eol)
    if new_form:
        if args.shuffle:
            random.Random(args.seed + 104729).shuffle(readings)
        write_new_form(args, readings, out)


def main(argv):
    args = parse_args(argv)
    if args.output == "-":
        write(args, sys.stdout)
    else:
        with open(args.output, "w", newline="", encoding="ascii") as out:
            write(args, out)


if __name__ == "__main__":
    main(sys.argv[1:])
