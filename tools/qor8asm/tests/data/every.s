; every mnemonic of the instruction set once
        .equ    PORT, 5
start:  sub     R1,R2
        subi    R3,0x10
        subc    R4,R5
        subic   R6,7
        add     R7,R8
        addi    R9,0xFF
        addc    R10,R11
        addic   R12,'A'
        mov     R13,R14
        movi    R15,PORT
        and     R16,R17
        andi    R18,0x0F
        or      R19,R20
        ori     R21,0x80
        xor     R22,R23
        xori    R24,0x55
        cmp     R25,R26
        cmpi    R27,0x33
        test    R28,R29
        testi   R30,0x01
        ror     R31,R1
        rorc    R2,R3
        rol     R4,R5
        rolc    R6,R7
        clrc
        setc
        clrz
        setz
        clri
        seti
        importi R1,R2
        inpi    R3,R4
        exporti R5,R6
        outpi   R7,R8
        import  R9,PORT
        inp     R10,31
        export  R11,0
        outp    R12,17
        lspi    R13,R14
        sspi    R15,R16
        lsp     R17,3
        ssp     R18,30
loop:   bz      start
        bnz     loop
        bc      fwd
        bnc     fwd
        callz   sub1
        callnz  sub1
        callc   sub1
        callnc  sub1
        call    sub1
        b       loop
fwd:    nop
sub1:   iret
        ret
