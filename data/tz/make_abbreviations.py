#!/usr/bin/env python3
"""Builds core/data/abbreviations.json, the zone abbreviation table.

The zone list and the letter abbreviations below are chosen by hand; every
other zone gets the label form of its offsets in the given year (standard and,
where observed, daylight), read from the installed tz data. The offsets of the
hand-written entries are checked against the same data.

Usage: make_abbreviations.py [--year YEAR] [--out FILE]
The output is compact JSON (no spaces, no final newline), keys in this order.
"""
import argparse
import datetime
import json
import os
import sys
import zoneinfo

# Every zone of the table, in order.
ZONES = [
    'Europe/Andorra', 'Asia/Dubai', 'Asia/Kabul', 'America/Antigua', 'America/Anguilla',
    'Europe/Tirane', 'Asia/Yerevan', 'Africa/Luanda', 'America/Argentina/Buenos_Aires',
    'America/Argentina/Cordoba', 'America/Argentina/Salta', 'America/Argentina/Tucuman',
    'America/Argentina/San_Juan', 'America/Argentina/Ushuaia', 'America/Argentina/Mendoza',
    'America/Argentina/Catamarca', 'America/Argentina/Jujuy', 'America/Argentina/San_Luis',
    'America/Argentina/Rio_Gallegos', 'America/Argentina/La_Rioja', 'Pacific/Pago_Pago',
    'Europe/Vienna', 'Australia/Adelaide', 'Australia/Perth', 'Australia/Brisbane',
    'Australia/Darwin', 'Australia/Melbourne', 'Australia/Sydney', 'Australia/Hobart',
    'Australia/Broken_Hill', 'America/Aruba', 'Europe/Mariehamn', 'Asia/Baku',
    'Europe/Sarajevo', 'America/Barbados', 'Asia/Dhaka', 'Europe/Brussels',
    'Africa/Ouagadougou', 'Europe/Sofia', 'Asia/Bahrain', 'Africa/Bujumbura',
    'Africa/Porto-Novo', 'America/St_Barthelemy', 'Atlantic/Bermuda', 'Asia/Brunei',
    'America/La_Paz', 'America/Kralendijk', 'America/Fortaleza', 'America/Recife',
    'America/Belem', 'America/Maceio', 'America/Manaus', 'America/Bahia', 'America/Araguaina',
    'America/Santarem', 'America/Sao_Paulo', 'America/Cuiaba', 'America/Campo_Grande',
    'America/Rio_Branco', 'America/Porto_Velho', 'America/Eirunepe', 'America/Boa_Vista',
    'America/Nassau', 'Asia/Thimphu', 'Africa/Gaborone', 'Europe/Minsk', 'America/Belize',
    'America/Vancouver', 'America/Toronto', 'America/Edmonton', 'America/Halifax',
    'America/Winnipeg', 'America/St_Johns', 'America/Moncton', 'America/Dawson_Creek',
    'America/Glace_Bay', 'America/Regina', 'America/Swift_Current', 'America/Whitehorse',
    'Indian/Cocos', 'Africa/Lubumbashi', 'Africa/Kinshasa', 'Africa/Bangui',
    'Africa/Brazzaville', 'Europe/Zurich', 'Africa/Abidjan', 'Pacific/Rarotonga',
    'America/Santiago', 'America/Punta_Arenas', 'America/Coyhaique', 'Africa/Douala',
    'Asia/Shanghai', 'Asia/Urumqi', 'Asia/Macau', 'America/Bogota', 'America/Costa_Rica',
    'America/Havana', 'Atlantic/Cape_Verde', 'America/Curacao', 'Indian/Christmas',
    'Asia/Famagusta', 'Asia/Nicosia', 'Europe/Prague', 'Europe/Berlin', 'Africa/Djibouti',
    'Europe/Copenhagen', 'America/Dominica', 'America/Santo_Domingo', 'Africa/Algiers',
    'America/Guayaquil', 'Europe/Tallinn', 'Africa/Cairo', 'Africa/El_Aaiun', 'Africa/Asmara',
    'Europe/Madrid', 'Atlantic/Canary', 'Africa/Ceuta', 'Africa/Addis_Ababa', 'Europe/Helsinki',
    'Pacific/Fiji', 'Atlantic/Stanley', 'Pacific/Pohnpei', 'Atlantic/Faroe', 'Europe/Paris',
    'Africa/Libreville', 'Europe/London', 'America/Grenada', 'Asia/Tbilisi', 'Europe/Moscow',
    'America/Cayenne', 'Europe/Guernsey', 'Africa/Accra', 'Europe/Gibraltar', 'America/Nuuk',
    'Africa/Banjul', 'Africa/Conakry', 'America/Guadeloupe', 'Africa/Malabo', 'Europe/Athens',
    'Atlantic/South_Georgia', 'America/Guatemala', 'Pacific/Guam', 'Africa/Bissau',
    'America/Guyana', 'Asia/Hong_Kong', 'America/Tegucigalpa', 'Europe/Zagreb',
    'America/Port-au-Prince', 'Europe/Budapest', 'Asia/Jakarta', 'Asia/Makassar',
    'Asia/Jayapura', 'Asia/Pontianak', 'Asia/Ho_Chi_Minh', 'Europe/Dublin', 'Asia/Jerusalem',
    'Europe/Isle_of_Man', 'Asia/Kolkata', 'Asia/Baghdad', 'Asia/Tehran', 'Atlantic/Reykjavik',
    'Europe/Rome', 'Europe/Jersey', 'America/Jamaica', 'Asia/Amman', 'Asia/Tokyo',
    'Africa/Nairobi', 'Asia/Bishkek', 'Asia/Phnom_Penh', 'Pacific/Tarawa', 'Indian/Comoro',
    'America/St_Kitts', 'Asia/Pyongyang', 'Asia/Seoul', 'Asia/Kuwait', 'America/Cayman',
    'Asia/Aqtau', 'Asia/Aqtobe', 'Asia/Atyrau', 'Asia/Oral', 'Asia/Almaty', 'Asia/Qyzylorda',
    'Asia/Qostanay', 'Asia/Vientiane', 'Asia/Beirut', 'America/St_Lucia', 'Europe/Vaduz',
    'Asia/Colombo', 'Africa/Monrovia', 'Africa/Maseru', 'Europe/Vilnius', 'Europe/Luxembourg',
    'Europe/Riga', 'Africa/Tripoli', 'Africa/Casablanca', 'Europe/Monaco', 'Europe/Chisinau',
    'Europe/Podgorica', 'America/Marigot', 'Indian/Antananarivo', 'Pacific/Majuro',
    'Europe/Skopje', 'Africa/Bamako', 'Asia/Yangon', 'Asia/Hovd', 'Asia/Ulaanbaatar',
    'Pacific/Saipan', 'America/Martinique', 'Africa/Nouakchott', 'America/Montserrat',
    'Europe/Malta', 'Indian/Mauritius', 'Indian/Maldives', 'Africa/Blantyre',
    'America/Monterrey', 'America/Mexico_City', 'America/Merida', 'America/Cancun',
    'America/Matamoros', 'America/Hermosillo', 'America/Mazatlan', 'America/Tijuana',
    'America/Ojinaga', 'America/Chihuahua', 'America/Bahia_Banderas', 'America/Ciudad_Juarez',
    'Asia/Kuala_Lumpur', 'Asia/Kuching', 'Africa/Maputo', 'Africa/Windhoek', 'Pacific/Noumea',
    'Africa/Niamey', 'Pacific/Norfolk', 'Africa/Lagos', 'America/Managua', 'Europe/Amsterdam',
    'Europe/Oslo', 'Asia/Kathmandu', 'Pacific/Nauru', 'Pacific/Niue', 'Pacific/Auckland',
    'Asia/Muscat', 'America/Panama', 'America/Lima', 'Pacific/Tahiti', 'Pacific/Port_Moresby',
    'Pacific/Bougainville', 'Asia/Manila', 'Asia/Karachi', 'Europe/Warsaw', 'America/Miquelon',
    'Pacific/Pitcairn', 'America/Puerto_Rico', 'Asia/Gaza', 'Asia/Hebron', 'Europe/Lisbon',
    'Atlantic/Madeira', 'Atlantic/Azores', 'Pacific/Palau', 'America/Asuncion', 'Asia/Qatar',
    'Indian/Reunion', 'Europe/Bucharest', 'Europe/Belgrade', 'Asia/Yekaterinburg',
    'Europe/Volgograd', 'Europe/Samara', 'Europe/Kaliningrad', 'Europe/Saratov', 'Europe/Kirov',
    'Europe/Ulyanovsk', 'Europe/Astrakhan', 'Asia/Barnaul', 'Asia/Novokuznetsk',
    'Asia/Krasnoyarsk', 'Asia/Tomsk', 'Asia/Novosibirsk', 'Asia/Irkutsk', 'Asia/Omsk',
    'Asia/Yakutsk', 'Asia/Vladivostok', 'Asia/Chita', 'Asia/Kamchatka', 'Asia/Sakhalin',
    'Asia/Magadan', 'Asia/Anadyr', 'Africa/Kigali', 'Asia/Riyadh', 'Pacific/Guadalcanal',
    'Indian/Mahe', 'Africa/Khartoum', 'Europe/Stockholm', 'Asia/Singapore',
    'Atlantic/St_Helena', 'Europe/Ljubljana', 'Arctic/Longyearbyen', 'Europe/Bratislava',
    'Africa/Freetown', 'Europe/San_Marino', 'Africa/Dakar', 'Africa/Mogadishu',
    'America/Paramaribo', 'Africa/Juba', 'Africa/Sao_Tome', 'America/El_Salvador',
    'America/Lower_Princes', 'Asia/Damascus', 'Africa/Mbabane', 'America/Grand_Turk',
    'Africa/Ndjamena', 'Indian/Kerguelen', 'Africa/Lome', 'Asia/Bangkok', 'Asia/Dushanbe',
    'Asia/Dili', 'Asia/Ashgabat', 'Africa/Tunis', 'Pacific/Tongatapu', 'Europe/Istanbul',
    'America/Port_of_Spain', 'Pacific/Funafuti', 'Asia/Taipei', 'Africa/Dar_es_Salaam',
    'Europe/Kyiv', 'Europe/Simferopol', 'Africa/Kampala', 'America/New_York', 'America/Chicago',
    'America/Indiana/Indianapolis', 'America/Kentucky/Louisville', 'America/Indiana/Vincennes',
    'America/Detroit', 'America/Los_Angeles', 'America/Phoenix', 'America/Denver',
    'America/Juneau', 'America/Boise', 'America/North_Dakota/New_Salem', 'Pacific/Honolulu',
    'America/Anchorage', 'America/Montevideo', 'Asia/Samarkand', 'Asia/Tashkent',
    'Europe/Vatican', 'America/St_Vincent', 'America/Caracas', 'America/Tortola',
    'America/St_Thomas', 'Pacific/Efate', 'Pacific/Wallis', 'Pacific/Apia', 'Asia/Aden',
    'Indian/Mayotte', 'Africa/Johannesburg', 'Africa/Lusaka', 'Africa/Harare',
    'Australia/Lord_Howe', 'Pacific/Chatham', 'Pacific/Kiritimati', 'UTC'
]

# (offset in minutes, abbreviation) pairs in the order they are written, and
# the zones that carry exactly them.
LETTERS = [
    ([(60, 'CET'), (120, 'CEST')], [
        'Europe/Andorra', 'Europe/Tirane', 'Europe/Vienna', 'Europe/Sarajevo',
        'Europe/Brussels', 'Europe/Zurich', 'Europe/Prague', 'Europe/Berlin',
        'Europe/Copenhagen', 'Europe/Madrid', 'Africa/Ceuta', 'Europe/Paris',
        'Europe/Gibraltar', 'Europe/Zagreb', 'Europe/Budapest', 'Europe/Rome', 'Europe/Vaduz',
        'Europe/Luxembourg', 'Europe/Monaco', 'Europe/Podgorica', 'Europe/Skopje',
        'Europe/Malta', 'Europe/Amsterdam', 'Europe/Oslo', 'Europe/Warsaw', 'Europe/Belgrade',
        'Europe/Stockholm', 'Europe/Ljubljana', 'Arctic/Longyearbyen', 'Europe/Bratislava',
        'Europe/San_Marino', 'Europe/Vatican']),
    ([(240, 'GST')], [
        'Asia/Dubai', 'Asia/Muscat']),
    ([(-240, 'AST')], [
        'America/Antigua', 'America/Anguilla', 'America/Aruba', 'America/Barbados',
        'America/St_Barthelemy', 'America/Kralendijk', 'America/Curacao', 'America/Dominica',
        'America/Santo_Domingo', 'America/Grenada', 'America/Guadeloupe', 'America/St_Kitts',
        'America/St_Lucia', 'America/Marigot', 'America/Martinique', 'America/Montserrat',
        'America/Puerto_Rico', 'America/Lower_Princes', 'America/Port_of_Spain',
        'America/St_Vincent', 'America/Tortola', 'America/St_Thomas']),
    ([(-180, 'ART')], [
        'America/Argentina/Buenos_Aires']),
    ([(570, 'ACST'), (630, 'ACDT')], [
        'Australia/Adelaide', 'Australia/Broken_Hill']),
    ([(480, 'AWST')], [
        'Australia/Perth']),
    ([(600, 'AEST')], [
        'Australia/Brisbane']),
    ([(570, 'ACST')], [
        'Australia/Darwin']),
    ([(600, 'AEST'), (660, 'AEDT')], [
        'Australia/Melbourne', 'Australia/Sydney', 'Australia/Hobart']),
    ([(120, 'EET'), (180, 'EEST')], [
        'Europe/Mariehamn', 'Europe/Sofia', 'Asia/Famagusta', 'Asia/Nicosia', 'Europe/Tallinn',
        'Africa/Cairo', 'Europe/Helsinki', 'Europe/Athens', 'Asia/Beirut', 'Europe/Vilnius',
        'Europe/Riga', 'Europe/Chisinau', 'Asia/Gaza', 'Asia/Hebron', 'Europe/Bucharest',
        'Europe/Kyiv']),
    ([(360, 'BST')], [
        'Asia/Dhaka']),
    ([(0, 'GMT')], [
        'Africa/Ouagadougou', 'Africa/Abidjan', 'Africa/Accra', 'Africa/Banjul',
        'Africa/Conakry', 'Africa/Bissau', 'Atlantic/Reykjavik', 'Africa/Monrovia',
        'Africa/Bamako', 'Africa/Nouakchott', 'Atlantic/St_Helena', 'Africa/Freetown',
        'Africa/Dakar', 'Africa/Sao_Tome', 'Africa/Lome']),
    ([(-240, 'AST'), (-180, 'ADT')], [
        'Atlantic/Bermuda', 'America/Halifax', 'America/Moncton', 'America/Glace_Bay']),
    ([(-180, 'BRT')], [
        'America/Sao_Paulo']),
    ([(-300, 'EST'), (-240, 'EDT')], [
        'America/Nassau', 'America/Toronto', 'America/Port-au-Prince', 'America/Grand_Turk',
        'America/New_York', 'America/Indiana/Indianapolis', 'America/Kentucky/Louisville',
        'America/Indiana/Vincennes', 'America/Detroit']),
    ([(-360, 'CST')], [
        'America/Belize', 'America/Regina', 'America/Swift_Current', 'America/Costa_Rica',
        'America/Guatemala', 'America/Tegucigalpa', 'America/Monterrey', 'America/Mexico_City',
        'America/Merida', 'America/Chihuahua', 'America/Bahia_Banderas', 'America/Managua',
        'America/El_Salvador']),
    ([(-480, 'PST'), (-420, 'PDT')], [
        'America/Vancouver', 'America/Tijuana', 'America/Los_Angeles']),
    ([(-420, 'MST'), (-360, 'MDT')], [
        'America/Edmonton', 'America/Ciudad_Juarez', 'America/Denver', 'America/Boise']),
    ([(-360, 'CST'), (-300, 'CDT')], [
        'America/Winnipeg', 'America/Matamoros', 'America/Ojinaga', 'America/Chicago',
        'America/North_Dakota/New_Salem']),
    ([(-210, 'NST'), (-150, 'NDT')], [
        'America/St_Johns']),
    ([(-420, 'MST')], [
        'America/Dawson_Creek', 'America/Phoenix']),
    ([(-180, 'CLST'), (-240, 'CLT')], [
        'America/Santiago']),
    ([(480, 'CST')], [
        'Asia/Shanghai', 'Asia/Taipei']),
    ([(-300, 'COT')], [
        'America/Bogota']),
    ([(60, 'CET')], [
        'Africa/Algiers', 'Africa/Tunis']),
    ([(0, 'WET'), (60, 'WEST')], [
        'Atlantic/Canary', 'Atlantic/Faroe', 'Europe/Lisbon', 'Atlantic/Madeira']),
    ([(0, 'GMT'), (60, 'BST')], [
        'Europe/London', 'Europe/Guernsey', 'Europe/Isle_of_Man', 'Europe/Jersey']),
    ([(180, 'MSK')], [
        'Europe/Moscow']),
    ([(480, 'HKT')], [
        'Asia/Hong_Kong']),
    ([(420, 'WIB')], [
        'Asia/Jakarta']),
    ([(420, 'ICT')], [
        'Asia/Ho_Chi_Minh', 'Asia/Bangkok']),
    ([(0, 'GMT'), (60, 'IST')], [
        'Europe/Dublin']),
    ([(330, 'IST')], [
        'Asia/Kolkata', 'Asia/Colombo']),
    ([(-300, 'EST')], [
        'America/Jamaica', 'America/Cayman', 'America/Cancun', 'America/Panama']),
    ([(540, 'JST')], [
        'Asia/Tokyo']),
    ([(180, 'EAT')], [
        'Africa/Nairobi']),
    ([(540, 'KST')], [
        'Asia/Seoul']),
    ([(120, 'EET')], [
        'Africa/Tripoli', 'Europe/Kaliningrad']),
    ([(480, 'MYT')], [
        'Asia/Kuala_Lumpur']),
    ([(60, 'WAT')], [
        'Africa/Lagos']),
    ([(345, 'NPT')], [
        'Asia/Kathmandu']),
    ([(720, 'NZST'), (780, 'NZDT')], [
        'Pacific/Auckland']),
    ([(-300, 'PET')], [
        'America/Lima']),
    ([(480, 'PHT')], [
        'Asia/Manila']),
    ([(300, 'PKT')], [
        'Asia/Karachi']),
    ([(-180, 'PMST'), (-120, 'PMDT')], [
        'America/Miquelon']),
    ([(180, 'AST')], [
        'Asia/Riyadh']),
    ([(480, 'SGT')], [
        'Asia/Singapore']),
    ([(180, 'TRT')], [
        'Europe/Istanbul']),
    ([(-540, 'AKST'), (-480, 'AKDT')], [
        'America/Juneau', 'America/Anchorage']),
    ([(-600, 'HST')], [
        'Pacific/Honolulu']),
    ([(120, 'SAST')], [
        'Africa/Johannesburg']),
    ([(630, 'LHST'), (660, 'LHDT')], [
        'Australia/Lord_Howe']),
    ([(765, 'CHAST'), (825, 'CHADT')], [
        'Pacific/Chatham']),
]


def label(offset):
    """The text a zone without an abbreviation shows: UTC, UTC+5:30, UTC\u22123."""
    if offset == 0:
        return 'UTC'
    sign = '+' if offset > 0 else '\u2212'
    hours, minutes = divmod(abs(offset), 60)
    return f'UTC{sign}{hours}' + (f':{minutes:02d}' if minutes else '')


def offsets_in_year(zone, year):
    tz = zoneinfo.ZoneInfo(zone)
    seen = set()
    t = datetime.datetime(year, 1, 1, tzinfo=datetime.timezone.utc)
    while t.year == year:
        seconds = int(t.astimezone(tz).utcoffset().total_seconds())
        seen.add((seconds + 30) // 60)
        t += datetime.timedelta(hours=1)
    return sorted(seen)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--year', type=int, default=2025)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument('--out', default=os.path.join(here, '..', '..', 'core', 'data', 'abbreviations.json'))
    args = ap.parse_args()

    letters = {}
    for pairs, zones in LETTERS:
        for zone in zones:
            if zone in letters or zone not in ZONES:
                sys.exit(f'{zone}: listed twice or not in the zone list')
            letters[zone] = pairs
    if len(set(ZONES)) != len(ZONES):
        sys.exit('the zone list repeats a zone')

    table = {}
    for zone in ZONES:
        offsets = offsets_in_year(zone, args.year)
        if zone in letters:
            if sorted(o for o, _ in letters[zone]) != offsets:
                sys.exit(f'{zone}: abbreviations cover {letters[zone]}, tz data has {offsets}')
            table[zone] = {str(o): text for o, text in letters[zone]}
        else:
            table[zone] = {str(o): label(o) for o in offsets}

    text = json.dumps(table, ensure_ascii=False, separators=(',', ':'))
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write(text)
    print(f'{os.path.relpath(args.out)}: {len(table)} zones, {len(text.encode())} bytes')


if __name__ == '__main__':
    main()
