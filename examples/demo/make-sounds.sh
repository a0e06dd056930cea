#!/usr/bin/env bash
# Regenerates the demo's sounds with Debian's ffmpeg: a short click for buttons, and eight
# seconds of an arpeggio (A minor, a note every quarter second, each fading out) as music.
set -euo pipefail
cd "$(dirname "$0")/assets/Audio"
ff=(ffmpeg -hide_banner -loglevel error -y -bitexact)
"${ff[@]}" -f lavfi -i "aevalsrc=0.6*sin(2*PI*1500*t)*exp(-t*60):s=44100:d=0.08" \
    -c:a libmp3lame -b:a 48k Sound/ui_1001.mp3
note="floor(mod(t\,2)*4)"
semitones="if(eq($note\,0)\,0\,if(eq($note\,1)\,3\,if(eq($note\,2)\,7\,if(eq($note\,3)\,12\,if(eq($note\,4)\,7\,if(eq($note\,5)\,3\,if(eq($note\,6)\,0\,-5)))))))"
"${ff[@]}" -f lavfi -i "aevalsrc=0.4*sin(2*PI*220*pow(2\,($semitones)/12)*t)*exp(-mod(t\,0.25)*10)*min(1\,mod(t\,0.25)*400):s=44100:d=8" \
    -c:a libmp3lame -b:a 32k Music/theme.mp3
